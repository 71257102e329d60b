#include "engine/sequence.h"

namespace engine {

// The scheduler reads the wait from the promise when the resume returns and fills in the
// absolute times then; a sequence never needs to know which World runs it.
void WaitAwaiter::await_suspend(Sequence::Handle h) noexcept { h.promise().wait = std::move(wait); }

WaitAwaiter wait_seconds(float s) { return {Wait{Wait::Kind::seconds, s, {}, 0}}; }
WaitAwaiter wait_real_seconds(float s) { return {Wait{Wait::Kind::real_seconds, s, {}, 0}}; }
WaitAwaiter end_of_frame() { return {Wait{Wait::Kind::end_of_frame, 0, {}, 0}}; }
WaitAwaiter next_frame() { return {Wait{Wait::Kind::next_frame, 0, {}, 0}}; }
WaitAwaiter wait_until(std::function<bool()> c) { return {Wait{Wait::Kind::condition, 0, std::move(c), 0}}; }

}  // namespace engine
