/*
 * Turns SIGINT and SIGTERM into one atomic number that the rest of the program polls, so no other
 * work happens inside the handler.
 */
#include "engine/platform/stop_signals.h"

#include <initializer_list>
#include <signal.h>

#include <atomic>

namespace engine::platform {
namespace {
std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free flag");

void note_stop_signal(int sig) { g_stop_signal.store(sig); }
}  // namespace

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  // The reset is per signal: after a SIGINT, a first SIGTERM is still caught and overwrites the
  // number.
  action.sa_flags = SA_RESETHAND;  // the next one takes the default path
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM}) sigaction(sig, &action, nullptr);
}

int stop_signal() { return g_stop_signal.load(); }

}  // namespace engine::platform
