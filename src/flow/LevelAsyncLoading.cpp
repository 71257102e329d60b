#include "flow/LevelAsyncLoading.h"

#include <algorithm>

#include "core/host_bridge.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"

void LevelAsyncLoading::on_first_frame() {
  async = world().load_scene_async(kScene);
  async->allow_activation = false;
  counter = 1.0f;
  if (engine::UiImage* bar = loadingProgress.get()) bar->object().set_active(true), bar->fill_amount = counter / 100.0f;
  if (ContinueBtn) ContinueBtn->set_active(false);
  if (LoadingGO) LoadingGO->set_active(true);
  host_bridge::call(world(), "HideBanner", {""});
}

// Where the game's files are still arriving (a browser fetches them after its first frame) the
// bar never runs ahead of them, so the button comes only when "main" can open.
float LevelAsyncLoading::cap() const {
  float arrived = world().files_arrived();
  return arrived < 1.0f ? std::max(1.0f, 99.0f * arrived) : 100.0f;
}

bool LevelAsyncLoading::changing() const { return counter < 99.5f ? counter < cap() : !AdOk; }

// The bar fills at a steady pace whatever the real progress, and then offers the button.
void LevelAsyncLoading::on_frame() {
  if (counter < 99.5f) {
    counter = std::max(counter, std::min(counter + 0.5f, cap()));
    if (engine::UiImage* bar = loadingProgress.get()) bar->fill_amount = counter / 100.0f;
  } else if (!AdOk) {
    AdOk = true;
    if (ContinueBtn) ContinueBtn->set_active(true);
    // The loading display no longer says it is loading once the game can be continued.
    if (auto* t = LoadingGO ? LoadingGO->get<engine::UiText>() : nullptr) t->text = kReady;
  }
}

void LevelAsyncLoading::nastaviContinueIzAS(std::string) {
  if (ContinueBtn) ContinueBtn->set_active(false);
  ShowStartInterstital();
  ShowBanner();
  invoke("OpenScene", 0.1f);
}

void LevelAsyncLoading::OpenScene() {
  // A continue that comes before the first frame has started no load yet: start it now.
  if (!async) async = world().load_scene_async(kScene);
  async->allow_activation = true;
  engine::log_debug("Pozvan OpenScene");
}

void LevelAsyncLoading::ShowStartInterstital() { host_bridge::call(world(), "ShowStartInterstital", {}); }
void LevelAsyncLoading::ShowBanner() { host_bridge::call(world(), "ShowBanner", {""}); }

void LoadScene::on_first_frame() { start_sequence("Switch", Switch()); }

engine::Sequence LoadScene::Switch() {
  co_await engine::end_of_frame();
  world().load_scene(LevelAsyncLoading::kScene);
  engine::log_debug("loaded");
}

SALVO_CLASS(LevelAsyncLoading) {
  c.field("loadingProgress", &LevelAsyncLoading::loadingProgress);
  c.field("ContinueBtn", &LevelAsyncLoading::ContinueBtn);
  c.field("LoadingGO", &LevelAsyncLoading::LoadingGO);
  c.field("counter", &LevelAsyncLoading::counter);
  c.field("AdOk", &LevelAsyncLoading::AdOk);
  c.op("nastaviContinueIzAS", &LevelAsyncLoading::nastaviContinueIzAS);
  c.op("OpenScene", &LevelAsyncLoading::OpenScene);
  c.op("ShowStartInterstital", &LevelAsyncLoading::ShowStartInterstital);
  c.op("ShowBanner", &LevelAsyncLoading::ShowBanner);
}

SALVO_CLASS(LoadScene) {}
