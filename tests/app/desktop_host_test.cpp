// The desktop host: skipped off the device, a phone stand-in with --device.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/desktop_host.h"
#include "core/initScript_globalVar.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "flow/start_init.h"

namespace {

using Heard = std::vector<std::pair<std::string, std::string>>;

// Receives every answer the host gives and notes it.
class core_host_probe : public engine::Behaviour {
 public:
  // Pairs of op name and answer text in order of arrival, so one comparison checks which answers
  // came, with what value and in what sequence.
  Heard heard;
};
// One lambda serves all four ops; each registered copy owns its op name as a string, so the entry
// it adds tells which op was called.
SALVO_CLASS(core_host_probe) {
  for (const char* op : {"GivePremissionToCameraFromAS", "IzAS_statusRewardVideo", "IzAS_OdgledaoVideo", "onIncomplete"})
    c.op(op, std::function<void(core_host_probe&, const engine::Value&)>(
                 [name = std::string(op)](core_host_probe& p, const engine::Value& v) {
                   p.heard.emplace_back(name, engine::to_string(v));
                 }));
}

// The loading screen's answer goes to a class of its own: a missing one is no fault.
class core_host_loader : public core_host_probe {};
SALVO_CLASS(core_host_loader) {
  c.op("nastaviContinueIzAS", std::function<void(core_host_loader&, const engine::Value&)>(
                                  [](core_host_loader& p, const engine::Value& v) {
                                    p.heard.emplace_back("nastaviContinueIzAS", engine::to_string(v));
                                  }));
}

// The third name receives the loading screen's answer, so it is the class that has
// nastaviContinueIzAS.
app::HostReceivers probe_receivers() { return {"core_host_probe", "core_host_probe", "core_host_loader"}; }

// A host in a 1280 by 720 world that steps 1/60 s a frame, so the tests can count time in frames:
// 60 are one second. Answers land in probe and loader.
class Device : public ::testing::Test {
 protected:
  explicit Device(bool device = true, app::HostReceivers r = probe_receivers())
      : host(world, device, std::move(r)) {
    world.set_host(&host);
    world.set_screen_size({1280, 720});
    world.time().fixed_dt = 1.0f / 60.0f;
    // Notes each requested duration in place of a real motor and reports success.
    host.set_rumble([this](int ms) {
      rumbles.push_back(ms);
      return true;
    });
    engine::GameObject* cam = world.create("Main Camera");
    cam->tag = "MainCamera";
    cam->add<engine::Camera>();
    engine::GameObject* receiver = world.create("receiver");
    probe = receiver->add<core_host_probe>();
    loader = receiver->add<core_host_loader>();
  }
  void frames(int n) { world.run_frames(n); }
  // Taps the centre of an interface object, as a finger would.
  void tap(const char* name) {
    // ASSERT_NE returns from this helper alone: a missing object fails the test, but the calling
    // test runs on.
    engine::GameObject* o = world.find(name);
    ASSERT_NE(o, nullptr) << name << " is not on screen";
    glm::vec2 lo, hi;
    o->get<engine::UiRect>()->screen_rect(lo, hi);
    world.input().set_pointer((lo + hi) * 0.5f);
    world.input().set_primary(true);
    // Press and release each get a frame of their own, so the change is seen between frames. A tap
    // therefore advances the world by two frames, which counts in tests that measure time.
    frames(1);
    world.input().set_primary(false);
    frames(1);
  }
  bool on_screen(const char* name) const { return world.find(name) != nullptr; }

  // Declared before host, whose constructor takes it: members are built in this order and
  // destroyed in reverse, so the world outlives the host.
  engine::World world;
  app::DesktopHost host;
  std::vector<int> rumbles;
  // Plain pointers to components on the receiver object; they must not be used once a test has
  // destroyed that object.
  core_host_probe* probe = nullptr;
  core_host_loader* loader = nullptr;
};

class OffDevice : public Device {
 protected:
  OffDevice() : Device(false) {}
};

// Off the device even the unknown name "Nonsense" passes without an error, unlike on the device,
// where a misspelt method is reported.
TEST_F(OffDevice, EveryCallIsSkipped) {
  engine::LogCapture log;
  EXPECT_FALSE(host.on_device());
  for (const char* m : {"Vibrate", "Flash", "ShowRewardVide0", "RequestCameraPremission", "ImaLiVideoReward", "Nonsense"})
    host.call(m, {""});
  EXPECT_FALSE(host.call_bool("HasCameraaPremission"));
  // Answers arrive a frame after the call, so the empty lists below prove something only once
  // frames have run.
  frames(10);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(rumbles.empty());
  EXPECT_TRUE(probe->heard.empty());
  EXPECT_FALSE(on_screen(app::DesktopHost::kRoot)) << "nothing is drawn off the device";
}

TEST_F(Device, LogsEveryCallWithItsArguments) {
  engine::LogCapture log;
  host.call("FlurryCall", {"RateOnBack"});
  host.call("RateOnBack", {});
  host.call("Vibrate", {""});
  host.call_bool("HasCameraaPremission");
  std::vector<std::string> lines;
  // Only host-level lines are compared, so other messages logged meanwhile do not disturb the
  // list.
  for (auto& l : log.lines())
    if (l.level == engine::LogLevel::host) lines.push_back(l.text);
  // Arguments appear in quotes after the name: a call with no arguments logs the bare name, while
  // one empty argument logs a pair of quotes.
  EXPECT_EQ(lines, (std::vector<std::string>{"FlurryCall \"RateOnBack\"", "RateOnBack", "Vibrate \"\"",
                                             "HasCameraaPremission"}));
}

TEST_F(Device, MisspeltMethodIsAnError) {
  engine::LogCapture log;
  // The host's own spelling ends in the digit 0, so this more natural one must raise exactly one
  // error instead of being dropped silently.
  host.call("ShowRewardVideo", {""});
  EXPECT_TRUE(log.contains("the host has no method \"ShowRewardVideo\""));
  EXPECT_EQ(log.count(engine::LogLevel::error), 1);
}

TEST_F(Device, AnswersArriveOnTheNextFrameNotInsideTheCall) {
  host.call("ImaLiVideoReward", {""});
  EXPECT_TRUE(probe->heard.empty());
  frames(1);
  // A new host has a video ready, hence "ima" without a call to set_video_ready.
  EXPECT_EQ(probe->heard, (Heard{{"IzAS_statusRewardVideo", "ima"}}));
}

TEST_F(Device, AnswerWithoutReceiverIsReported) {
  // The whole receiver object goes, and the loader with it, so the queued answer finds nobody to
  // take it.
  world.destroy(&probe->object());
  engine::LogCapture log;
  host.call("ImaLiVideoReward", {""});
  frames(1);
  EXPECT_TRUE(log.contains("IzAS_statusRewardVideo has no receiver"));
}

// ---- camera permission -----------------------------------------------------------------------

class DevicePermission : public Device {
 protected:
  // With no receiver names given, the host falls back on its defaults, so the answer runs through
  // the real menu and global script instead of the probes.
  DevicePermission() : Device(true, {}) {
    // The flag is class-level and outlives a test, so each one must start by clearing it.
    start_init::hasCameraPremission = false;
    engine::GameObject* m = world.create("_init_menu");
    menu = m->add<start_init>();
    menu->check1 = world.create("check1", m);
    // Starts hidden, so finding it active later shows that the granted permission switched it on.
    menu->check1->set_active(false);
    world.create("_initScript")->add<_initScript_globalVar>();
  }
  start_init* menu = nullptr;
};

TEST_F(DevicePermission, AllowInTheDialogGrantsAndTurnsTheTorchOn) {
  EXPECT_FALSE(host.call_bool("HasCameraaPremission"));
  host.call("RequestCameraPremission", {});
  frames(1);
  EXPECT_EQ(host.showing(), "permission");
  tap(app::DesktopHost::kAllow);
  frames(1);
  EXPECT_EQ(host.showing(), "");
  EXPECT_FALSE(on_screen(app::DesktopHost::kAllow));
  // One granted answer has three effects: the permission flag, the torch setting and its check
  // mark.
  EXPECT_TRUE(start_init::hasCameraPremission);
  EXPECT_EQ(menu->FlashTurnedOn, 1);
  EXPECT_TRUE(menu->check1->active());
  EXPECT_TRUE(host.call_bool("HasCameraaPremission"));

  // Asked again, the phone answers at once.
  start_init::hasCameraPremission = false;
  host.call("RequestCameraPremission", {});
  frames(1);
  EXPECT_EQ(host.showing(), "");
  EXPECT_TRUE(start_init::hasCameraPremission);
}

TEST_F(Device, DenyAnswersFalse) {
  host.call("RequestCameraPremission", {});
  frames(1);
  tap(app::DesktopHost::kDeny);
  frames(1);
  // A refusal is answered too, as the text "false", so the game is not left waiting.
  EXPECT_EQ(probe->heard, (Heard{{"GivePremissionToCameraFromAS", "false"}}));
  EXPECT_FALSE(host.camera_permission());
}

TEST_F(Device, DialogTakesEveryTouchAndComesBackIfRemoved) {
  host.call("RequestCameraPremission", {});
  frames(1);
  engine::GameObject* hit = world.hit_test({5.0f, 5.0f});  // far from the dialog's buttons
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->name(), "DeviceModal");
  // Removing the drawn objects does not answer the question: the host still counts the dialog as
  // showing and must draw it again within two frames.
  world.destroy(world.find(app::DesktopHost::kRoot));
  frames(2);
  EXPECT_EQ(host.showing(), "permission");
  EXPECT_TRUE(on_screen(app::DesktopHost::kAllow)) << "the question must stay answerable";
}

// ---- torch and vibration ---------------------------------------------------------------------

TEST_F(Device, FlashIsAShortWhiteScreen) {
  host.call("Flash", {""});
  frames(1);
  engine::GameObject* flash = world.find("DeviceFlash");
  ASSERT_NE(flash, nullptr);
  auto colour = flash->get<engine::UiImage>()->color;
  EXPECT_EQ(glm::vec3(colour), glm::vec3(1.0f));
  EXPECT_GT(colour.a, 0.5f);
  // Five frames after the call the flash is still there but fainter; after seven, 7/60 s or about
  // 117 ms, its object must be gone.
  frames(4);  // about 70 ms
  EXPECT_LT(flash->get<engine::UiImage>()->color.a, colour.a);
  frames(2);
  EXPECT_FALSE(on_screen("DeviceFlash"));
  EXPECT_EQ(host.flash_alpha(), 0.0f);
}

TEST_F(Device, VibrationRumblesAndShakesTheViewBackInPlace) {
  engine::GameObject* cam = world.find("Main Camera");
  cam->position = {2.0f, 1.0f, -10.0f};
  host.call("Vibrate", {""});
  // The rumble is requested inside the call itself, before any frame runs; the camera shake starts
  // with the next frame.
  EXPECT_EQ(rumbles, (std::vector<int>{app::DesktopHost::kVibrateMs}));
  frames(1);
  glm::vec3 d = cam->position - glm::vec3(2.0f, 1.0f, -10.0f);
  EXPECT_GT(glm::length(d), 0.0f);
  EXPECT_LT(glm::length(d), 0.05f) << "slightly";
  // The shake must take back only its own offset. Restoring a saved position would give x = 2 and
  // lose this move; the right end is 2 + 1 = 3. The tolerance below allows for rounding as offsets
  // are added and removed, while z, which the shake leaves alone, must match exactly.
  cam->position.x += 1.0f;  // something else moves the camera meanwhile
  frames(10);
  EXPECT_NEAR(cam->position.x, 3.0f, 1e-5f);
  EXPECT_NEAR(cam->position.y, 1.0f, 1e-5f);
  EXPECT_EQ(cam->position.z, -10.0f);
}

// ---- adverts and rewarded videos -------------------------------------------------------------

TEST_F(Device, AdvertShowsUntilClosedAndOneAtATime) {
  engine::LogCapture log;
  host.call("reklama_Home_NoAdmob", {""});
  // The second advert is refused with a log line and not queued: after the first one closes,
  // nothing is showing.
  host.call("Vantrix_Reklame", {""});
  frames(1);
  EXPECT_EQ(host.showing(), "advert");
  EXPECT_TRUE(log.contains("already showing"));
  // Two seconds pass to show that the advert does not close by itself.
  frames(120);
  EXPECT_EQ(host.showing(), "advert");
  tap(app::DesktopHost::kAdvertClose);
  frames(2);
  EXPECT_EQ(host.showing(), "");
  EXPECT_TRUE(probe->heard.empty());
}

TEST_F(Device, ClosingTheStartAdvertContinuesTheLoadingScreenOnce) {
  // Two rounds of the same advert must leave a single entry: the first closing answers the loading
  // screen, the second stays silent.
  for (int i = 0; i < 2; ++i) {
    host.call("ShowStartInterstital", {});
    frames(1);
    tap(app::DesktopHost::kAdvertClose);
    frames(1);
  }
  EXPECT_EQ(loader->heard, (Heard{{"nastaviContinueIzAS", ""}}));
  EXPECT_TRUE(probe->heard.empty());
}

TEST_F(Device, BannerFollowsShowAndHide) {
  host.call("ShowBanner", {""});
  frames(1);
  EXPECT_TRUE(host.banner_shown());
  // Banners are tracked apart from dialogs, so showing() stays empty while one is up.
  EXPECT_EQ(host.showing(), "") << "a banner is no dialog";
  host.call("HideBanner", {""});
  frames(1);
  EXPECT_FALSE(host.banner_shown());
}

TEST_F(Device, VideoClosedEarlyIsIncompleteAndTheNextOneLoads) {
  host.call("ShowRewardVide0", {""});
  frames(1);
  EXPECT_EQ(host.showing(), "video");
  // Asked while the only video is playing, so the answer is "nema". It is queued before the tap
  // and therefore arrives ahead of onIncomplete.
  host.call("ImaLiVideoReward", {""});
  tap(app::DesktopHost::kVideoClose);
  frames(1);
  EXPECT_EQ(probe->heard, (Heard{{"IzAS_statusRewardVideo", "nema"}, {"onIncomplete", ""}}));
  probe->heard.clear();
  // The reload time in frames plus two to spare, after which the next video counts as ready.
  frames(int(app::DesktopHost::kVideoReloadSeconds * 60) + 2);
  host.call("ImaLiVideoReward", {""});
  frames(1);
  EXPECT_EQ(probe->heard, (Heard{{"IzAS_statusRewardVideo", "ima"}}));
}

TEST_F(Device, VideoWatchedOrSkippedToTheEndIsReported) {
  host.call("ShowRewardVide0", {""});
  frames(1);
  // The first way to earn the reward: the finish button ends the video and reports it as watched
  // at once.
  tap(app::DesktopHost::kVideoFinish);
  frames(1);
  EXPECT_EQ(probe->heard, (Heard{{"IzAS_OdgledaoVideo", ""}}));

  probe->heard.clear();
  // The first video is used up; setting the next one ready saves waiting for the reload.
  host.set_video_ready(true);
  host.call("ShowRewardVide0", {""});
  // The second way: the video plays to its end, with two frames to spare. The finish button then
  // disappears, and the reward waits for the close button, which earlier in the video would have
  // meant onIncomplete.
  frames(int(app::DesktopHost::kVideoSeconds * 60) + 2);
  EXPECT_FALSE(on_screen(app::DesktopHost::kVideoFinish)) << "nothing left to skip";
  EXPECT_TRUE(probe->heard.empty()) << "the reward comes when the video is closed";
  tap(app::DesktopHost::kVideoClose);
  frames(1);
  EXPECT_EQ(probe->heard, (Heard{{"IzAS_OdgledaoVideo", ""}}));
}

// Notes whether the back key reached the game in a frame.
class core_back_probe : public engine::Behaviour {
 public:
  // Counts the frames in which the key was visible to game code, so a key the host has used up
  // leaves it at 0.
  int backs = 0;
  void on_frame() override { backs += input().back_down() ? 1 : 0; }
};
SALVO_CLASS(core_back_probe) {}

// The back key answers a dialog of the phone's and goes no further: the video closes unwatched,
// the advert and the permission question close as their own buttons would, and the game behind
// them never sees the key.
TEST_F(Device, BackAnswersTheDialogAloneAsItsCloseButton) {
  auto* game = world.create("game")->add<core_back_probe>();
  struct Case {
    const char* call;
    const char* showing;
    Heard heard;
  } cases[] = {{"ShowRewardVide0", "video", {{"onIncomplete", ""}}},
               {"reklama_Home_NoAdmob", "advert", {}},
               {"RequestCameraPremission", "permission", {{"GivePremissionToCameraFromAS", "false"}}}};
  for (const Case& c : cases) {
    probe->heard.clear();
    // The first case uses up the video, so each round sets one ready and does not depend on the
    // order of the cases.
    host.set_video_ready(true);
    // The std::string makes this compare text, not pointers. The permission request takes no
    // arguments; the other calls take one empty string.
    host.call(c.call, c.call == std::string("RequestCameraPremission") ? std::vector<std::string>{} : std::vector<std::string>{""});
    frames(1);
    ASSERT_EQ(host.showing(), c.showing);
    world.input().press_back();
    // Two frames, so a key passed on to the game a frame late would be counted as well.
    frames(2);
    EXPECT_EQ(host.showing(), "") << c.call;
    EXPECT_EQ(probe->heard, c.heard) << c.call;
    EXPECT_EQ(game->backs, 0) << c.call;
  }
  // Still the same counter: it is 0 after the three cases, so this single press brings it to 1 and
  // shows that the probe does hear the key.
  world.input().press_back();  // with no dialog up the game has it
  frames(1);
  EXPECT_EQ(game->backs, 1);
}

// A phone keeps the permission it gave from run to run, and so does its stand-in; off the
// device nothing is kept or read.
TEST_F(Device, CameraPermissionIsKeptForTheNextRun) {
  host.call("RequestCameraPremission", {});
  frames(1);
  tap(app::DesktopHost::kAllow);
  frames(1);
  {
    // A second host stands for the next run and must know the permission without asking. A third
    // one, off the device, must ignore the stored value although it exists.
    app::DesktopHost next_run(world, true, probe_receivers());
    EXPECT_TRUE(next_run.call_bool("HasCameraaPremission"));
    app::DesktopHost off_device(world, false, probe_receivers());
    EXPECT_FALSE(off_device.camera_permission());
  }
  // The hosts of the block above are destroyed by now, so the world is given the fixture's host,
  // which is still alive.
  world.set_host(&host);
  // A withdrawn permission must be stored as well, or the next host would read the earlier grant.
  host.set_camera_permission(false);
  app::DesktopHost after_refusal(world, true, probe_receivers());
  EXPECT_FALSE(after_refusal.camera_permission());
  world.set_host(&host);
}

TEST_F(Device, VideoAskedForWhenNoneIsReadyIsIncomplete) {
  host.set_video_ready(false);
  host.call("ShowRewardVide0", {""});
  frames(1);
  // With no video to play no dialog opens, yet the game still gets onIncomplete, the same answer
  // as for a video closed early.
  EXPECT_EQ(host.showing(), "");
  EXPECT_EQ(probe->heard, (Heard{{"onIncomplete", ""}}));
}

TEST_F(Device, DialogsWaitForEachOther) {
  host.call("ShowRewardVide0", {""});
  // Unlike a second advert, a permission request made during a video is kept: it opens as soon as
  // the video has closed.
  host.call("RequestCameraPremission", {});
  frames(1);
  EXPECT_EQ(host.showing(), "video");
  tap(app::DesktopHost::kVideoClose);
  frames(1);
  EXPECT_EQ(host.showing(), "permission");
}

}  // namespace
