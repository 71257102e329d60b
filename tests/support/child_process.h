#pragma once
// The real program as a child process, for the tests that run it whole: its output, how it ends,
// its peak memory.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Polls `done` every 10 ms for up to `seconds`.
inline bool wait_until(const std::function<bool()>& done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// One run of the program, its stdout and stderr going to `log`. `in_child` runs in the child
// just before the program starts (limits, signal dispositions).
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::filesystem::path& log, const std::function<void()>& in_child = {}) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (std::FILE* f = std::fopen(log.c_str(), "w")) ::dup2(::fileno(f), 1), ::dup2(::fileno(f), 2);
    if (in_child) in_child();
    std::vector<char*> argv{const_cast<char*>(SALVO_BINARY)};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(SALVO_BINARY, argv.data());
    ::_exit(127);
  }
  ~Child() {
    if (pid_ > 0 && !status_) ::kill(pid_, SIGKILL), wait(10);
  }
  bool started() const { return pid_ > 0; }
  // The raw wait status, or nothing when the run did not end within `seconds`.
  std::optional<int> wait(double seconds) {
    wait_until([this] {
      int status = 0;
      if (::wait4(pid_, &status, WNOHANG, &usage_) == pid_) status_ = status;
      return status_.has_value();
    }, seconds);
    return status_;
  }
  long peak_memory_mb() const { return usage_.ru_maxrss / 1024; }
  void signal(int sig) { ::kill(pid_, sig); }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  rusage usage_{};
};

}  // namespace testing_support
