#include "engine/log.h"

#include <cstdio>

namespace engine {
namespace {
LogCapture* g_capture = nullptr;
bool g_verbose = false;

const char* level_tag(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
    case LogLevel::host: return "host";
  }
  return "info";
}
}  // namespace

void log_line(LogLevel level, std::string_view text) {
  bool print = level != LogLevel::debug || g_verbose;
  for (LogCapture* c = g_capture; c; c = c->outer_) c->lines_.push_back({level, std::string(text)});
  if (g_capture && g_capture->quiet_) print = false;
  if (print) std::fprintf(stderr, "[%s] %.*s\n", level_tag(level), int(text.size()), text.data());
}

void set_log_verbose(bool verbose) { g_verbose = verbose; }
bool log_verbose() { return g_verbose; }

LogCapture::LogCapture(bool quiet) : quiet_(quiet), outer_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = outer_; }

bool LogCapture::contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::count(LogLevel level) const {
  int n = 0;
  for (const auto& l : lines_) n += l.level == level;
  return n;
}

}  // namespace engine
