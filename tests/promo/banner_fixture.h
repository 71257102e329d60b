#pragma once
// A World wired to a loopback banner server, a data folder of its own and a host that records
// its calls, with the link opener replaced by a list of what would have opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/host.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "engine/web.h"
#include "engine/world.h"
#include "../support/loopback_server.h"

namespace banner_test {

using testing_support::LoopbackServer;
using testing_support::Route;

// A PNG `w` pixels wide, so a test can tell pictures apart by their width.
inline std::string png_of(int w, int h = 4) {
  engine::Picture p(w, h);
  std::string error;
  return engine::encode_png(p, error);
}

class RecordingHost : public engine::Host {
 public:
  bool on_device() const override { return true; }
  void call(const std::string& method, const std::vector<std::string>& args) override {
    calls.push_back(method + (args.empty() ? "" : " " + args[0]));
  }
  bool call_bool(const std::string&) override { return false; }
  std::vector<std::string> calls;
};

class BannerWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running());
    engine::Registry::instance().reset_class_fields();
    root = std::filesystem::temp_directory_path() /
           ("salvo-banner-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data");
    fresh_world("2026-03-14");
  }
  void TearDown() override {
    world.reset();
    web.reset();
    std::filesystem::remove_all(root);
  }

  // A new World on the same data folder and store, seeing `date` ("YYYY-MM-DD").
  void fresh_world(const std::string& date) {
    world.reset();
    web.reset();
    engine::WebLimits limits;
    limits.low_speed_seconds = 1;
    limits.picture_bytes = 512 * 1024;
    web = std::make_unique<engine::Web>(root / "data", limits);
    web->set_opener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    world = std::make_unique<engine::World>(std::vector<std::filesystem::path>{},
                                            engine::Services{.store = &store, .host = &host, .web = web.get()});
    world->time().fixed_dt = 1.0f / 60.0f;
    log.clear();
    world->calendar().fix(*engine::Date::parse(date));
  }

  // Steps frames (with a little real time for the workers) until `done` or `seconds` pass.
  // Returns the slowest frame in milliseconds.
  double run_until(const std::function<bool()>& done, double seconds = 10.0) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    double worst = 0.0;
    while (!done() && std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
      auto t = Clock::now();
      world->step();
      world->end_frame();
      worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return worst;
  }
  void run_game_seconds(float s) {
    run_until([this, until = world->time().time + s] { return world->time().time >= until; });
  }

  // Files under the test's folder, relative to it: nothing may appear outside data/.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.path().filename() != "data") out.push_back(std::filesystem::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  bool requested(const std::string& part) const {
    auto r = server.requests();
    return std::any_of(r.begin(), r.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
  }

  LoopbackServer server;
  std::filesystem::path root;
  engine::SettingsStore store;
  RecordingHost host;
  std::unique_ptr<engine::Web> web;
  std::unique_ptr<engine::World> world;
  std::vector<std::string> opened;
  engine::LogCapture log;
};

}  // namespace banner_test
