#pragma once
// Sequences: resumable routines written as C++20 coroutines returning engine::Sequence.
//
//   engine::Sequence Shells() {
//     co_await engine::wait_seconds(1.3f);   // game time, scaled by the game speed
//     aud->play_once(Shells_falls);
//   }
//   start_sequence("Shells", Shells());
//
// A sequence runs at once up to its first wait. It ends when it returns, when it is stopped by
// name or with all of its behaviour's sequences, or when its object is deactivated or destroyed.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

// What a suspended sequence waits for.
struct Wait {
  enum class Kind { none, seconds, real_seconds, end_of_frame, next_frame, condition };
  Kind kind = Kind::none;
  float until = 0.0f;                 // game time (seconds) or real time (real_seconds)
  std::function<bool()> condition;    // resume when it returns true
  long frame = 0;                     // next_frame: the frame it was asked in
};

class Sequence {
 public:
  struct promise_type {
    Wait wait;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Sequence() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

// Awaitables. The World fills in the times; a sequence only names what it waits for.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept;  // hands the wait to the scheduler
  void await_resume() const noexcept {}
};

WaitAwaiter wait_seconds(float game_seconds);
WaitAwaiter wait_real_seconds(float seconds);
WaitAwaiter end_of_frame();
WaitAwaiter next_frame();
WaitAwaiter wait_until(std::function<bool()> condition);

}  // namespace engine
