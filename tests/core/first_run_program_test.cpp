// The real program, twice on one fresh data folder: what a first start and a later one leave in
// the settings file after the player opened and closed the settings panel.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/prefs_array.h"
#include "engine/store.h"
#include "shared/weapon_tables.h"

namespace fs = std::filesystem;

namespace {

// Each run is a separate process, so the two starts share nothing but the data folder, and the
// test sees only what reached the settings file.
class FirstRunProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart; the removal clears what an
    // earlier run with the same id may have left.
    dir = fs::temp_directory_path() / ("salvo-first-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // The stream is a temporary that closes at the end of the statement, so the whole script is on
    // disk before the game reads it.
    std::ofstream(dir / "open_close.script") << "frames 2\n"
                                                "tap btn_open_settings\n"
                                                "frames 2\n"
                                                "tap btn_settings_close\n"
                                                "frames 2\n";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the game headless on `date`; its output goes to a log file kept for failures.
  int run_game(const char* date) {
    // The two variables select SDL's offscreen video and OpenAL's null output, so neither a
    // display nor a sound device is needed.
    std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" + std::string(SALVO_BINARY) +
                      "' --headless --scene settings_test --seed 11 --date " + date + " --data-dir '" +
                      (dir / "data").string() + "' --script '" + (dir / "open_close.script").string() + "' >'" +
                      (dir / "log.txt").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    // system() returns a wait status, not the exit code. A shell that did not exit normally gives
    // -1, which fails the check for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string log() const {
    std::ifstream in(dir / "log.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path dir;
};

TEST_F(FirstRunProgram, OpeningAndClosingTheSettingsSetsUpTheFirstRunAndCountsDays) {
  ASSERT_EQ(run_game("2025-06-02"), 0) << log();
  std::vector<int> order;
  {
    engine::SettingsStore store(dir / "data" / "settings.sqlite3");
    ASSERT_TRUE(store.persistent());
    EXPECT_EQ(store.get_string("PrviPut", "missing"), "no");
    order = core::read_int_array(store, "vr_Oruzja", -1, 0);
    ASSERT_EQ(order.size(), size_t(weapon_tables::kWeapons));
    for (int p = 6; p < weapon_tables::kWeapons; ++p) EXPECT_EQ(order[size_t(p)], p);
    EXPECT_EQ(store.get_int("starost_app", 0), 1);
    EXPECT_EQ(core::read_bool_array(store, "checkKontrole", true, 20), std::vector<bool>(20, false))
        << "the panel stored its toggles on closing";
  }

  ASSERT_EQ(run_game("2025-06-03"), 0) << log();
  engine::SettingsStore store(dir / "data" / "settings.sqlite3");
  EXPECT_EQ(store.get_int("starost_app", 0), 2);
  EXPECT_EQ(core::read_int_array(store, "vr_Oruzja", -1, 0), order) << "the order is shuffled once only";
}


// Three fresh installs, no --seed: the weapon order comes from the system's entropy, so the three
// cannot all agree (one chance in 720² that they would). The same --seed twice draws the same order.
TEST_F(FirstRunProgram, FreshInstallsDrawTheirOwnWeaponOrderUnlessSeeded) {
  auto first_order = [&](const std::string& name, const std::string& flags) {
    fs::path data = dir / name;
    std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" + std::string(SALVO_BINARY) +
                      "' --headless --scene main --frames 1 " + flags + " --data-dir '" + data.string() + "' >'" +
                      (dir / "log.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << log();
    engine::SettingsStore store(data / "settings.sqlite3");
    return core::read_int_array(store, "vr_Oruzja", -1, 0);
  };
  std::vector<int> a = first_order("a", ""), b = first_order("b", ""), c = first_order("c", "");
  ASSERT_EQ(a.size(), size_t(weapon_tables::kWeapons));
  EXPECT_FALSE(a == b && b == c) << "three installs drew the same order";
  EXPECT_EQ(first_order("s1", "--seed 9"), first_order("s2", "--seed 9"));
}

}  // namespace
