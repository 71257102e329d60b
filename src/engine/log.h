#pragma once
// The log: every line goes to stderr as "[debug|info|warning|error] text"; tests and the script
// runner can capture lines instead of (or as well as) printing them. Debug lines (what each click,
// shot and frame does) are printed only when the log is verbose; captures see every line.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { debug, info, warning, error, host };

// Writes one line. Host calls use LogLevel::host and print as "[host] text".
void log_line(LogLevel level, std::string_view text);
inline void log_debug(std::string_view text) { log_line(LogLevel::debug, text); }
inline void log_info(std::string_view text) { log_line(LogLevel::info, text); }
inline void log_warning(std::string_view text) { log_line(LogLevel::warning, text); }
inline void log_error(std::string_view text) { log_line(LogLevel::error, text); }

// Whether debug lines reach stderr (--verbose, or SALVO_VERBOSE=1 in the environment).
void set_log_verbose(bool verbose);
bool log_verbose();

struct LogEntry {
  LogLevel level;
  std::string text;
};

// Collects every line written while it lives; with `quiet` the lines are not printed.
// Captures nest: the innermost one decides whether lines still reach stderr.
class LogCapture {
 public:
  explicit LogCapture(bool quiet = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& lines() const { return lines_; }
  bool contains(std::string_view text) const;  // any line containing text
  int count(LogLevel level) const;
  void clear() { lines_.clear(); }

 private:
  friend void log_line(LogLevel, std::string_view);
  std::vector<LogEntry> lines_;
  bool quiet_;
  LogCapture* outer_;
};

}  // namespace engine
