// The real program as a child process: how its runs end when they are long, when a screenshot
// cannot be written, and when it is told to stop.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/store.h"
#include "../support/child_process.h"

namespace fs = std::filesystem;

namespace {

using testing_support::Child;
using testing_support::read_text;
using testing_support::wait_until;

class ProgramExit : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("salvo-exit-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> headless(std::vector<std::string> more) const {
    std::vector<std::string> args{"--headless", "--gun", "1", "--data-dir", (dir / "data").string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::string log() const { return read_text(dir / "log.txt"); }  // what the run said
  // Runs to the end (at most a minute); the exit status, or -1 when it did not exit by itself.
  int run(const std::vector<std::string>& args, const std::function<void()>& in_child = {}) {
    Child c(args, dir / "log.txt", in_child);
    auto status = c.wait(60);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }

  fs::path dir;
};

// Without a bound on the frames the GL driver may queue, a long headless run grows by every
// frame the CPU runs ahead (about 320 MB over 600 frames; a bounded run stays near 125 MB).
TEST_F(ProgramExit, ALongHeadlessRunKeepsItsMemoryBounded) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitiser's own memory swamps the figure";
#endif
  Child c(headless({"--frames", "600"}), dir / "log.txt", [] { ::setenv("LP_NUM_THREADS", "2", 1); });
  auto status = c.wait(60);
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << log();
  EXPECT_LT(c.peak_memory_mb(), 220) << "peak resident memory of a 600-frame run";
}

// The program ends without taking the window and the scene down, but not before the files it is
// writing are whole: the rasters it keeps for later runs and the store, closed (its journal
// folded in and gone), so nothing waits for the next start to be mended.
TEST_F(ProgramExit, ARunEndsWithItsKeptRastersAndItsStoreWritten) {
  fs::path rasters = dir / "rasters";
  int status = run(headless({"--frames", "1"}), [&] { ::setenv("SALVO_RASTER_CACHE", rasters.c_str(), 1); });
  ASSERT_EQ(status, 0) << log();
  int kept = 0;
  for (const auto& e : fs::directory_iterator(rasters)) {
    EXPECT_EQ(e.path().extension(), ".rgba") << "left behind: " << e.path();
    kept += e.path().extension() == ".rgba";
  }
  EXPECT_GT(kept, 0) << "the gun side's pictures were rasterised, so some were kept";
  EXPECT_FALSE(fs::exists(dir / "data" / "settings.sqlite3-wal")) << "the store was not closed";
  engine::SettingsStore store(dir / "data" / "settings.sqlite3");
  EXPECT_EQ(store.get_int("menu_pozicija", -1), 1);
}

struct ScreenshotFailure {
  const char* what;
  const char* target;        // relative to the test folder, or an absolute path
  long file_size_limit;      // bytes a file of the run may reach; 0: no limit
};

class ScreenshotFailures : public ProgramExit, public ::testing::WithParamInterface<ScreenshotFailure> {};

// A screenshot that could not be written is an error, and whatever stood under the target's
// name before stays whole.
TEST_P(ScreenshotFailures, ExitWithStatusTwoAndLeaveNoHalfFile) {
  const ScreenshotFailure& c = GetParam();
  fs::path target = fs::path(c.target).is_absolute() ? fs::path(c.target) : dir / c.target;
  bool earlier = fs::is_directory(target.parent_path()) && (!fs::exists(target) || fs::is_regular_file(target));
  if (earlier) std::ofstream(target) << "the previous picture";
  long limit = c.file_size_limit;
  int status = run(headless({"--frames", "3", "--screenshot", target.string()}), [limit] {
    if (!limit) return;
    rlimit r{rlim_t(limit), rlim_t(limit)};
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::signal(SIGXFSZ, SIG_IGN);  // writes past the limit then fail with EFBIG instead of killing
  });
  EXPECT_EQ(status, 2) << log();
  EXPECT_NE(log().find("could not write the screenshot"), std::string::npos) << log();
  if (!earlier) return;
  EXPECT_TRUE(read_text(target) == "the previous picture") << "the earlier file was cut off or replaced";
  for (const auto& e : fs::directory_iterator(target.parent_path()))
    EXPECT_EQ(e.path().filename().string().find(target.filename().string() + "."), std::string::npos)
        << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Program, ScreenshotFailures,
    ::testing::Values(ScreenshotFailure{"full_device", "/dev/full", 0},
                      ScreenshotFailure{"file_too_large", "shot.png", 64 * 1024},
                      ScreenshotFailure{"no_such_folder", "missing/shot.png", 0}),
    [](const auto& info) { return std::string(info.param.what); });

struct StopCase {
  const char* what;
  int sig;
  bool script;  // a scenario script that would run for hours, or a plain run of as many frames
};

class StopSignals : public ProgramExit, public ::testing::WithParamInterface<StopCase> {};

// Told to stop, every kind of run ends within moments, saves the settings the way closing the
// window does, and says by its status that it was stopped.
TEST_P(StopSignals, EndTheRunPromptlyAndSaveTheSettings) {
  const StopCase& c = GetParam();
  // --verbose: the renderer's line says the run has started.
  std::vector<std::string> args{"--frames", "100000000", "--verbose"};
  fs::path started = dir / "started.png";
  if (c.script) {
    std::ofstream script(dir / "long.script");
    script << "set stop_test int 7\nframes 2\nscreenshot " << started.string() << "\n";
    for (int hour = 0; hour < 24; ++hour) script << "frames 216000\n";  // a line takes an hour at most
    args = {"--script", (dir / "long.script").string()};
  }
  Child child(headless(args), dir / "log.txt");
  ASSERT_TRUE(child.started());
  bool running = wait_until([&] { return c.script ? fs::exists(started) : log().find("drawing with SDL's") != std::string::npos; }, 30);
  ASSERT_TRUE(running) << log();
  child.signal(c.sig);
  auto status = child.wait(10);
  ASSERT_TRUE(status) << "still running 10 s after the signal";
  ASSERT_TRUE(WIFEXITED(*status)) << "died of signal " << WTERMSIG(*status) << "\n" << log();
  EXPECT_EQ(WEXITSTATUS(*status), 128 + c.sig);
  engine::SettingsStore store(dir / "data" / "settings.sqlite3");
  EXPECT_TRUE(store.has("menu_pozicija")) << "the start's own settings were saved";
  if (c.script) {
    EXPECT_EQ(store.get_int("stop_test", 0), 7);
  }
}

INSTANTIATE_TEST_SUITE_P(Program, StopSignals,
                         ::testing::Values(StopCase{"term_script", SIGTERM, true}, StopCase{"int_script", SIGINT, true},
                                           StopCase{"term_frames", SIGTERM, false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
