/*
 * Keeps the menu's shared choices in static members and handles rewarded videos between the game
 * and its host. Requests go out through `host_bridge`; the `IzAS_` methods and `onIncomplete` take
 * the outcomes and set the static flags. A finished video unlocks a weapon only if `unlockWeapon`
 * was set beforehand.
 */
#include "flow/GameModeSelection.h"

#include "core/host_bridge.h"
#include "core/localisation.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "flow/Panel_Main_Menu2.h"

void GameModeSelection::on_create() {
  Instance = this;
  totalStarts = 0;
  nextButtonAudio = aclip;
  if (!FirstLoading) object().keep_across_loads = true;
  GameMode = 5;
  PassSelection = false;
}

void GameModeSelection::on_destroy() {
  // Cleared only if it still points here, so destroying an older object does not wipe out the
  // instance that replaced it.
  if (Instance == this) Instance = nullptr;
}

void GameModeSelection::on_activate() {
  TextManager::LoadLanguage(world(), std::string("local_en"));
  // Every activation writes this setting back to 0 and saves it, whatever was stored before.
  settings::write(world().store(), settings::audSrcOn, 0);
  world().store().save();
}

void GameModeSelection::PlayBackAudio() {
  auto* src = object().get<engine::SoundSource>();
  if (!src) return;
  src->clip = nextButtonAudio;
  src->play();
}

// Returns the flag as it stands when the call comes back. An answer arriving after that shows only
// in a later query.
bool GameModeSelection::DaLiImaVideo(engine::World& world) {
  host_bridge::call(world, "ImaLiVideoReward", {""});
  return imaRewardVideo;
}

void GameModeSelection::PrikaziRewardVideo(engine::World& world) {
  // Cleared before the request, so availability must be reported anew for the next video.
  imaRewardVideo = false;
  host_bridge::call(world, "ShowRewardVide0", {""});
}

void GameModeSelection::IzAS_statusRewardVideo(std::string ima) {
  // Only the exact text "ima" counts as available; anything else, an empty string included, means
  // no.
  if (ima == "ima") {
    engine::log_debug("Udje li u IZ_AS_DaLiImaVideo then grana");
    imaRewardVideo = true;
  } else {
    imaRewardVideo = false;
  }
}

// Drops the pending unlock, so a later `IzAS_OdgledaoVideo` unlocks nothing.
void GameModeSelection::onIncomplete(std::string) { unlockWeapon = false; }

void GameModeSelection::IzAS_OdgledaoVideo(std::string) {
  auto choosers = world().all_of<Panel_Main_Menu2>();
  if (unlockWeapon && !choosers.empty()) {
    choosers.front()->Unlock();
    engine::log_debug("IZ_AS_OdgledanVideo   pozvanUnlock");
  } else {
    engine::log_debug("IZ_AS_NijeeeeOdgledanVideo  Nije otkljucano oruzje");
  }
  // Cleared on both branches, so one request gives at most one unlock.
  unlockWeapon = false;
  engine::log_debug("IZ_AS_OdgledanVideo");
}

SALVO_CLASS(GameModeSelection) {
  c.field("aclip", &GameModeSelection::aclip);
  c.static_field("nextButtonAudio", &GameModeSelection::nextButtonAudio, [] {
    // The clip may be null, and its path can be read only when it is set.
    return GameModeSelection::nextButtonAudio ? GameModeSelection::nextButtonAudio->path : std::string("null");
  });
  c.static_field("imaRewardVideo", &GameModeSelection::imaRewardVideo);
  c.static_field("unlockWeapon", &GameModeSelection::unlockWeapon);
  c.static_field("GameMode", &GameModeSelection::GameMode);
  c.static_field("PassSelection", &GameModeSelection::PassSelection);
  c.static_field("FirstLoading", &GameModeSelection::FirstLoading);
  c.static_field("sceneToLoadNext", &GameModeSelection::sceneToLoadNext);
  c.static_field("totalStarts", &GameModeSelection::totalStarts);
  c.op("SetGameMode", &GameModeSelection::SetGameMode);
  c.op("PlayBackAudio", &GameModeSelection::PlayBackAudio);
  c.op("IzAS_statusRewardVideo", &GameModeSelection::IzAS_statusRewardVideo);
  c.op("onIncomplete", &GameModeSelection::onIncomplete);
  c.op("IzAS_OdgledaoVideo", &GameModeSelection::IzAS_OdgledaoVideo);
}
