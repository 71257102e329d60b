#include "engine/log.h"

#include <cstdio>
#include <string>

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


// Lines carry text from outside (a server's body, a store identifier): control characters are
// printed as \xNN, so none can move a terminal's cursor, ring it, cut a line short or start a
// line of its own. Tabs stay; so does UTF-8 text, except the C1 controls.
std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char b) { out += "\\x", out += kHex[b >> 4], out += kHex[b & 15]; };
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\t') || b == 0x7f) {
      escape(b);
    } else if (b == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      escape(b), escape(static_cast<unsigned char>(text[++i]));
    } else {
      out += char(b);
    }
  }
  return out;
}
}  // namespace

void log_line(LogLevel level, std::string_view text) {
  bool print = level != LogLevel::debug || g_verbose;
  for (LogCapture* c = g_capture; c; c = c->outer_) c->lines_.push_back({level, std::string(text)});
  if (g_capture && g_capture->quiet_) print = false;
  if (!print) return;
  std::string shown = printable(text);
  std::fprintf(stderr, "[%s] %.*s\n", level_tag(level), int(shown.size()), shown.data());
}

void set_log_verbose(bool verbose) { g_verbose = verbose; }
bool log_verbose() { return g_verbose; }

LogCapture::LogCapture(bool quiet) : quiet_(quiet), outer_(g_capture) { g_capture = this; }
// This restores the enclosing capture, so captures must be destroyed in reverse order of creation.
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
