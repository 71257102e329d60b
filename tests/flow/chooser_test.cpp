// The weapon chooser with the mode object: the ring of positions with the more-weapons page,
// swipes against taps, the locks on positions 6 and up, and the unlock by a rewarded video.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/save_load_GlobalSettings.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "flow/GameModeSelection.h"
#include "flow/Panel_Main_Menu2.h"
#include "recording_host.h"
#include "shared/state.h"

namespace fs = std::filesystem;
using flow_test::RecordingHost;

namespace {

// The chooser's panel with its pages, overlay and offer panel, the first menu panel and the four
// side roots; the identity weapon order (position p shows weapon p) and thirteen positions.
class Chooser : public ::testing::Test {
 protected:
  // These are static members that survive from one test to the next, so each test starts by
  // setting them again. A reach of 12 means positions 0 to 12, and with the identity order a
  // position and its weapon have the same number.
  void SetUp() override {
    save_load_GlobalSettings::vr_Oruzja.clear();
    for (int i = 0; i < weapon_tables::kWeapons; ++i) save_load_GlobalSettings::vr_Oruzja.push_back(i);
    save_load_GlobalSettings::br_dostupnih_oruzja = 12;
    GameModeSelection::imaRewardVideo = false;
    GameModeSelection::unlockWeapon = false;
    shared::_swipe::length = 0.0f;
  }

  // Builds the scene in `w` with the stored position `position`.
  void build(engine::World& w, int position = 0) {
    // The world comes from the test, so each one can choose its own host and store. The stored
    // position has to be written before the chooser is activated, since that is when it is read.
    w.time().fixed_dt = 1.0f / 60.0f;
    w.store().set_int("menu_pozicija", position);
    w.create("_GameMode")->add<GameModeSelection>();
    init1 = w.create("Init1");
    menu = w.create("InitMenu");
    gun_side = w.create("InitMain");
    gun_menu = w.create("InitMenuMain");
    gun_side->set_active(false);
    gun_menu->set_active(false);
    menu1 = w.create("Panel_main-menu1", menu);
    engine::GameObject* p = w.create("Panel_main-menu2", menu);
    // The panel stays inactive until its references are wired at the end of this function.
    // Activated earlier, the chooser would start with null pointers.
    p->set_active(false);
    sel = w.create("SelWeap", p);
    picture = w.create("btn_Oruzje", sel);
    picture->add<engine::UiImage>();
    overlay = w.create("banerCanvas", sel);
    offer_button = w.create("freeOffersButton", overlay);
    panel = w.create("Panel", p);
    description = w.create("txt_description", panel)->add<engine::UiText>();
    more = w.create("MoreWeap", p);
    offers = w.create("freeOffers", p);
    video_face = w.create("offerVideo", offers);
    no_video_face = w.create("NoVideo", offers);
    for (auto* o : {overlay, offer_button, more, offers}) o->set_active(false);
    chooser = p->add<Panel_Main_Menu2>();
    chooser->Init1 = init1, chooser->InitMenu = menu, chooser->InitMain = gun_side, chooser->InitMenuMain = gun_menu;
    chooser->SelWeap = sel, chooser->Panel = panel, chooser->MoreWeap = more, chooser->banerCanvas = overlay;
    chooser->freeOffersButton = offer_button, chooser->freeOffers = offers;
    chooser->offerVideo = video_face, chooser->NoVideo = no_video_face, chooser->Menu1 = menu1;
    p->set_active(true);
    w.run_frames(1);
  }
  // A browse step and the frames it takes the page flag to follow.
  void step(engine::World& w, bool forward) {
    // Calls the same methods as the browse buttons. The two frames matter because checks made
    // straight after the call could still see the old page.
    forward ? chooser->nextWPN() : chooser->prevWPN();
    w.run_frames(2);
  }
  // The picture button was clicked after a touch of this swipe length.
  void click_picture(engine::World& w, float length) {
    // The swipe length is shared state that the click handler reads to tell a swipe from a tap, so
    // it has to be in place before the call. Thirty frames are 0.5 s.
    shared::_swipe::length = length;
    chooser->btn_Oruzje();
    w.run_frames(30);  // past the 0.3 s before the gun side opens
  }

  engine::GameObject *init1 = nullptr, *menu = nullptr, *gun_side = nullptr, *gun_menu = nullptr, *menu1 = nullptr;
  engine::GameObject *sel = nullptr, *picture = nullptr, *overlay = nullptr, *offer_button = nullptr, *panel = nullptr;
  engine::GameObject *more = nullptr, *offers = nullptr, *video_face = nullptr, *no_video_face = nullptr;
  engine::UiText* description = nullptr;
  Panel_Main_Menu2* chooser = nullptr;
};

TEST_F(Chooser, ShowsTheStoredPositionsPictureAndDescriptionWithTheOverlayHidden) {
  engine::World w{{SALVO_ASSETS_DIR}};
  // A position other than 0, so that a chooser which ignored the stored value and fell back to the
  // first weapon would fail.
  build(w, 3);
  EXPECT_EQ(Panel_Main_Menu2::pozicija, 3);
  EXPECT_EQ(Panel_Main_Menu2::pozicija_vr, 3);
  EXPECT_EQ(description->text, shared::main_init::oruzja_opis[3][1]);
  ASSERT_EQ(chooser->Menu_Oruzja.size(), size_t(weapon_tables::kWeapons));
  EXPECT_EQ(picture->get<engine::UiImage>()->sprite, chooser->Menu_Oruzja[3]);
  EXPECT_FALSE(overlay->active_self());
  EXPECT_TRUE(menu1->active_self()) << "the first panel's isHidden is set to true on activation";
}

// Each walk starts at a position and takes steps (+ next, - previous); after each step the
// position, the page and the stored position are as listed.
struct RingCase {
  const char* name;
  // start is the stored position the chooser opens on, and reach is the highest position on offer.
  // steps, positions and stored run in parallel, so they must have the same length.
  int start, reach;
  std::vector<int> steps;
  std::vector<int> positions;  // -1: the more-weapons page, with the stored position in `stored`
  std::vector<int> stored;
};

class ChooserRing : public Chooser, public ::testing::WithParamInterface<RingCase> {};

TEST_P(ChooserRing, WalksTheRingWithTheMoreWeaponsPagePastEitherEnd) {
  const RingCase& c = GetParam();
  engine::World w{{SALVO_ASSETS_DIR}};
  // Replaces the 12 from SetUp, and does so before build() because the chooser starts up in there.
  save_load_GlobalSettings::br_dostupnih_oruzja = c.reach;
  build(w, c.start);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    step(w, c.steps[i] > 0);
    bool page = c.positions[i] < 0;
    EXPECT_EQ(more->active_self(), page);
    EXPECT_EQ(sel->active_self(), !page);
    EXPECT_EQ(chooser->on_more_page(), page);
    // The fallback of -9 matches no listed value, so a key that was never written fails the check.
    // On the more-weapons page the stored value stays at the last weapon, which keeps the page
    // from being saved as a position.
    EXPECT_EQ(w.store().get_int("menu_pozicija", -9), c.stored[i]);
    if (!page) {
      EXPECT_EQ(Panel_Main_Menu2::pozicija, c.positions[i]);
    }
  }
}

// With a reach of 12 the ring has fourteen stops, thirteen weapons and the page between 12 and 0.
// Leaving the page goes by direction and not by where it was entered: forward gives 0, back gives
// 12. In the last row a reach of 7 counts as 10, so the page follows position 10.
INSTANTIATE_TEST_SUITE_P(
    Walks, ChooserRing,
    ::testing::Values(RingCase{"forward_past_the_end", 11, 12, {+1, +1, +1, +1}, {12, -1, 0, 1}, {12, 12, 0, 1}},
                      RingCase{"back_past_the_start", 1, 12, {-1, -1, -1, -1}, {0, -1, 12, 11}, {0, 0, 12, 11}},
                      RingCase{"back_from_the_page_reached_forward", 12, 12, {+1, -1}, {-1, 12}, {12, 12}},
                      RingCase{"forward_from_the_page_reached_back", 0, 12, {-1, +1}, {-1, 0}, {0, 0}},
                      RingCase{"a_short_reach_is_raised_to_10", 9, 7, {+1, +1, +1}, {10, -1, 0}, {10, 10, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Chooser, PositionsFromSixAreLockedUntilTheirKeyIsSet) {
  engine::World w{{SALVO_ASSETS_DIR}};
  build(w, 4);
  step(w, true);  // 5
  EXPECT_FALSE(overlay->active_self());
  step(w, true);  // 6
  EXPECT_TRUE(overlay->active_self());
  EXPECT_TRUE(offer_button->active_self());
  // Written before stepping onto 7, so the overlay is decided on arrival with the key already in
  // the store.
  w.store().set_int("weaponUnlocked7", 1);
  step(w, true);  // 7, unlocked
  EXPECT_FALSE(overlay->active_self());
  EXPECT_FALSE(offer_button->active_self());
  // Going back shows that the overlay is worked out anew for each position: the key for 7 must not
  // open 6.
  step(w, false);  // 6 again
  EXPECT_TRUE(overlay->active_self());
  EXPECT_TRUE(chooser->locked(6));
  EXPECT_FALSE(chooser->locked(7));
  EXPECT_FALSE(chooser->locked(5));
}

// The threshold is 100 pixels either way: up to it a click is a tap and opens the gun.
struct ClickCase {
  float length;
  // The sign of the length gives the direction: 101 goes forward from 2 to 3 and -101 goes back to
  // 1. At exactly 100 or -100 the position stays at 2 and the gun opens.
  int position_after;  // from position 2
  bool opens;
};

class ChooserClick : public Chooser, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ChooserClick, ALongSwipeBrowsesAndAnythingShorterIsATap) {
  engine::World w{{SALVO_ASSETS_DIR}};
  build(w, 2);
  click_picture(w, GetParam().length);
  EXPECT_EQ(Panel_Main_Menu2::pozicija, GetParam().position_after);
  // Opening swaps four roots together: the two gun roots come on and the two menu roots go off. A
  // swipe must leave all four as they were.
  EXPECT_EQ(gun_side->active_self(), GetParam().opens);
  EXPECT_EQ(gun_menu->active_self(), GetParam().opens);
  EXPECT_EQ(menu->active_self(), !GetParam().opens);
  EXPECT_EQ(init1->active_self(), !GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ChooserClick,
                         ::testing::Values(ClickCase{0.0f, 2, true}, ClickCase{100.0f, 2, true}, ClickCase{-100.0f, 2, true},
                                           ClickCase{101.0f, 3, false}, ClickCase{-101.0f, 1, false}));

TEST_F(Chooser, ATapOnALockedPositionDoesNotOpenTheGun) {
  engine::World w{{SALVO_ASSETS_DIR}};
  build(w, 5);
  // Reaches 6 by browsing, as a player would, and the overlay is confirmed first so that the tap
  // is known to land on a locked position.
  step(w, true);
  ASSERT_TRUE(overlay->active_self());
  click_picture(w, 0.0f);
  EXPECT_FALSE(gun_side->active_self());
  EXPECT_TRUE(menu->active_self());
}

TEST_F(Chooser, TheTapTellsTheHostWhichWeaponOpens) {
  RecordingHost host;
  engine::World w{{SALVO_ASSETS_DIR}, {.host = &host}};
  build(w, 1);
  click_picture(w, 0.0f);
  // Position 1 has to arrive as the weapon's name in the event text. The count of 1 also shows
  // that one tap is reported once.
  EXPECT_EQ(host.count("callFlurry_single \"Oruzje_klik:MG4\""), 1);
  EXPECT_TRUE(gun_side->active_self());
}

// ---- the rewarded video ----------------------------------------------------------------------

TEST_F(Chooser, TheOfferShowsTheFaceForTheVideoState) {
  RecordingHost host;
  engine::World w{{SALVO_ASSETS_DIR}, {.host = &host}};
  build(w, 6);
  // With no answer from the host yet, the offer shows the face without a video. The face is picked
  // when the offer opens, which is why ShowOffers() is called again after the status message.
  chooser->ShowOffers();
  EXPECT_TRUE(no_video_face->active_self());
  EXPECT_FALSE(video_face->active_self());
  w.send(w.find("_GameMode"), "IzAS_statusRewardVideo", engine::Value(std::string("ima")));
  chooser->ShowOffers();
  EXPECT_TRUE(video_face->active_self());
  EXPECT_FALSE(no_video_face->active_self());
}

TEST_F(Chooser, AWatchedVideoUnlocksThePositionAndSavesItAtOnce) {
  RecordingHost host;
  engine::World w{{SALVO_ASSETS_DIR}, {.host = &host}};
  build(w, 6);
  GameModeSelection::imaRewardVideo = true;
  chooser->ShowOffers();
  ASSERT_TRUE(offers->active_self());
  // Asking for the video and getting the reward are separate steps. This call only records the
  // request in unlockWeapon and uses up the availability; the weapon stays locked until the
  // success message arrives.
  chooser->ShowVideoAd();
  EXPECT_TRUE(GameModeSelection::unlockWeapon);
  EXPECT_FALSE(GameModeSelection::imaRewardVideo) << "a shown video is used up";
  EXPECT_EQ(host.count("ShowRewardVide0 \"\""), 1);
  EXPECT_EQ(host.count("callFlurry_single \"Reward_Video \""), 1);

  engine::LogCapture log;
  // Sent by object and method name, the way a host answer reaches the mode object. The pending
  // request is used up by it, and the key is checked before another frame runs, so saving cannot
  // depend on a later update.
  w.send(w.find("_GameMode"), "IzAS_OdgledaoVideo", engine::Value(std::string("")));
  EXPECT_FALSE(GameModeSelection::unlockWeapon);
  EXPECT_EQ(w.store().get_int("weaponUnlocked6", 0), 1);
  EXPECT_FALSE(offers->active_self());
  EXPECT_EQ(host.count("callFlurry_single \"OdgledanReward MG1\""), 1);
  EXPECT_TRUE(log.contains("IZ_AS_OdgledanVideo   pozvanUnlock"));
  // Twenty frames are 0.33 s, short of the half second, and the next twenty make 0.67 s, past it.
  // The two checks fix the delay from both sides.
  w.run_frames(20);
  EXPECT_TRUE(overlay->active_self()) << "the overlay goes half a second later";
  w.run_frames(20);
  EXPECT_FALSE(overlay->active_self());
  click_picture(w, 0.0f);
  EXPECT_TRUE(gun_side->active_self());
}

TEST_F(Chooser, AnUnfinishedVideoUnlocksNothingNorDoesALaterReportWithoutARequest) {
  RecordingHost host;
  engine::World w{{SALVO_ASSETS_DIR}, {.host = &host}};
  build(w, 6);
  chooser->ShowVideoAd();
  engine::GameObject* mode = w.find("_GameMode");
  // Cancels the request made by ShowVideoAd(), so the success report sent next finds nothing to
  // grant. Without this step a late report would unlock a weapon whose video was never finished.
  w.send(mode, "onIncomplete", engine::Value(std::string("")));
  engine::LogCapture log;
  w.send(mode, "IzAS_OdgledaoVideo", engine::Value(std::string("")));
  EXPECT_TRUE(log.contains("IZ_AS_NijeeeeOdgledanVideo  Nije otkljucano oruzje"));
  EXPECT_EQ(w.store().get_int("weaponUnlocked6", 0), 0);
  EXPECT_TRUE(chooser->locked(6));
}

TEST_F(Chooser, OffTheDeviceTheOfferGrantsTheUnlockAtOnce) {
  // No host is passed in, which stands for running off the device. There is then no video to wait
  // for, so ShowOffers() alone must write the key.
  engine::World w{{SALVO_ASSETS_DIR}};
  build(w, 8);
  chooser->ShowOffers();
  EXPECT_EQ(w.store().get_int("weaponUnlocked8", 0), 1);
  EXPECT_FALSE(chooser->locked(8));
}

// The program is killed right after the host's success answer: the unlock is on disk.
TEST_F(Chooser, TheUnlockSurvivesAKillRightAfterTheSuccessAnswer) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // store.
  fs::path dir = fs::temp_directory_path() / ("salvo-unlock-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The child does the unlock and then kills itself. SIGKILL runs no destructors and no exit
  // handlers, so a value that was only waiting to be saved at shutdown would be lost.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    engine::LogCapture quiet;
    RecordingHost host;
    engine::SettingsStore store(dir / "settings.sqlite3");
    engine::World w{{SALVO_ASSETS_DIR}, {.store = &store, .host = &host}};
    build(w, 9);
    // The request has to come first, because a success report without one grants nothing.
    chooser->ShowVideoAd();
    w.send(w.find("_GameMode"), "IzAS_OdgledaoVideo", engine::Value(std::string("")));
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Confirms that the child died by the kill itself. An earlier crash or a normal exit would make
  // the check of the store below meaningless.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  {
    // Opened afresh by the parent, so the value can only come from the file the child left behind.
    engine::SettingsStore store(dir / "settings.sqlite3");
    EXPECT_EQ(store.get_int("weaponUnlocked9", 0), 1);
  }
  fs::remove_all(dir);
}

// ---- the mode object -------------------------------------------------------------------------

TEST(ModeObject, AvailabilityFollowsTheHostsLastAnswerAndAShownVideoIsUsedUp) {
  RecordingHost host;
  engine::World w{{SALVO_ASSETS_DIR}, {.host = &host}};
  // This test has no fixture to reset the static flag, so it does so itself before the object
  // exists.
  GameModeSelection::imaRewardVideo = false;
  engine::GameObject* o = w.create("_GameMode");
  o->add<GameModeSelection>();
  EXPECT_TRUE(o->keep_across_loads);
  EXPECT_EQ(w.store().get_int("audSrcOn", -1), 0);
  w.send(o, "IzAS_statusRewardVideo", engine::Value(std::string("ima")));
  EXPECT_TRUE(GameModeSelection::imaRewardVideo);
  w.send(o, "IzAS_statusRewardVideo", engine::Value(std::string("nema")));
  EXPECT_FALSE(GameModeSelection::imaRewardVideo);

  w.send(o, "IzAS_statusRewardVideo", engine::Value(std::string("ima")));
  // Showing a video clears the availability even though the host's last word was that it had one.
  // Only a new status message can set it again.
  GameModeSelection::PrikaziRewardVideo(w);
  EXPECT_FALSE(GameModeSelection::DaLiImaVideo(w)) << "until the host answers again";
  EXPECT_EQ(host.count("ImaLiVideoReward \"\""), 1);

  // The host is switched to off the device in the same world, and its record is cleared so that
  // calls made earlier do not count. Both the question and the request must then stay inside the
  // program.
  host.device = false;
  host.calls.clear();
  GameModeSelection::DaLiImaVideo(w);
  GameModeSelection::PrikaziRewardVideo(w);
  EXPECT_TRUE(host.calls.empty()) << "off the device no host call is made";
}

}  // namespace
