// The program as a player or a packager first meets it: --version, a quiet log, and a fresh
// install that calls no address of its own accord.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/child_process.h"
#include "../support/loopback_server.h"

namespace fs = std::filesystem;

namespace {

using testing_support::Child;
using testing_support::LoopbackServer;
using testing_support::read_text;

class ProgramFront : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("salvo-front-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs to the end (at most a minute): the exit status, or -1 when it did not exit by itself.
  int run(const std::vector<std::string>& args, const std::function<void()>& in_child = {}) {
    Child c(args, dir / "log.txt", in_child);
    auto status = c.wait(60);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }
  std::string log() const { return read_text(dir / "log.txt"); }
  // The menu side of "main", where the carousel and both rotators start, for five seconds.
  std::vector<std::string> menu_run(std::vector<std::string> more = {}, int frames = 300) const {
    std::vector<std::string> args{"--headless", "--scene", "main", "--frames", std::to_string(frames), "--size", "640x360",
                                  "--data-dir", (dir / "data").string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  fs::path dir;
};

TEST_F(ProgramFront, VersionGoesToStandardOutputAndExitsZero) {
  Child c({"--version"}, dir / "log.txt");
  auto status = c.wait(30);
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(log(), "salvo " SALVO_VERSION "\n");
}

// Every web request of the program goes through libcurl, which sends it to the proxy the
// environment names: a listening loopback socket set as the proxy hears any address the game
// calls. A banner address given on the command line shows the socket does hear them.
TEST_F(ProgramFront, WithoutABannerAddressNoAddressIsCalled) {
  LoopbackServer proxy;
  ASSERT_TRUE(proxy.running());
  auto via_proxy = [&] {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
      ::setenv(name, proxy.base().c_str(), 1);
    ::unsetenv("no_proxy"), ::unsetenv("NO_PROXY");
  };
  ASSERT_EQ(run(menu_run(), via_proxy), 0) << log();
  EXPECT_TRUE(proxy.requests().empty()) << "called " << proxy.requests().front();
  EXPECT_EQ(log().find("WWW Error"), std::string::npos) << log();
  EXPECT_EQ(log().find("NO TXT FILE"), std::string::npos) << log();

  ASSERT_EQ(run(menu_run({"--banner-url", "http://banners.invalid"}), via_proxy), 0) << log();
  std::vector<std::string> asked = proxy.requests();
  auto asked_for = [&](const std::string& file) {
    return std::any_of(asked.begin(), asked.end(), [&](auto& r) { return r.starts_with("http://banners.invalid/" + file); });
  };
  EXPECT_TRUE(asked_for("salvo.wide.play.txt")) << "the carousel's text file";
  EXPECT_TRUE(asked_for("rotor.one.play.txt")) << "a rotator's text file";
}

// A plain run says nothing but its warnings and errors; --verbose or SALVO_VERBOSE adds the
// debug lines (here the renderer's).
TEST_F(ProgramFront, DebugLinesOnlyWhenVerbose) {
  const std::string debug = "[debug] drawing with SDL's";
  ASSERT_EQ(run(menu_run({}, 60)), 0) << log();
  EXPECT_EQ(log().find("[debug]"), std::string::npos) << log();
  ASSERT_EQ(run(menu_run({"--verbose"}, 60)), 0) << log();
  EXPECT_NE(log().find(debug), std::string::npos) << log();
  ASSERT_EQ(run(menu_run({}, 60), [] { ::setenv("SALVO_VERBOSE", "1", 1); }), 0) << log();
  EXPECT_NE(log().find(debug), std::string::npos) << log();
}

}  // namespace
