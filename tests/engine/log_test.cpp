// The log as it reaches stderr: text from outside (a server's body, a store identifier) cannot
// drive the terminal or forge a line of its own; captured lines keep the text as it was.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"

namespace {

TEST(Log, ControlCharactersArePrintedEscaped) {
  struct Case {
    std::string text, printed;
  };
  const Case cases[] = {
      {"plain text, tabs\tstay", "plain text, tabs\tstay"},
      {"esc \x1b[2J bell \a del \x7f", "esc \\x1b[2J bell \\x07 del \\x7f"},
      {std::string("nul \0 end", 9), "nul \\x00 end"},
      {"one line\n[error] forged", "one line\\x0a[error] forged"},
      {"cr\roverwrite", "cr\\x0doverwrite"},
      {"UTF-8 \xc5\xa1ljiva stays, C1 \xc2\x9b goes", "UTF-8 \xc5\xa1ljiva stays, C1 \\xc2\\x9b goes"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    engine::log_warning(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warning] " + c.printed + "\n");
  }
  engine::LogCapture capture;
  engine::log_info("raw \x1b here");
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].text, "raw \x1b here");
}

}  // namespace
