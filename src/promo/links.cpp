#include "promo/links.h"

#include "engine/log.h"
#include "promo/BannerDownloader.h"
#include "promo/banner_server.h"

void _bannerURL::on_first_frame() { object().tag = "banner"; }

void _bannerURL::openHere() {
  promo::open_link(world(), BannerDownloader::linkToOpen);
  engine::log_warning(BannerDownloader::linkToOpen);
  promo::report_event(world(), "[ Baner: " + std::to_string(BannerDownloader::bannerIndex) + " ] ");
}

namespace {
// "Baner0: <app> Loc <folder index>" for the log; the event wraps it in brackets. The identifier
// is the server's text: the log shows it escaped, the event carries it as it came.
template <class Rotator> void open_rotator_link(engine::World& world, const char* label) {
  promo::open_link(world, Rotator::linkToOpen);
  auto what = [&](const std::string& app) {
    return std::string(label) + ": " + app + " Loc " + std::to_string(Rotator::randomLink);
  };
  engine::log_warning(what(promo::escaped_identifier(Rotator::appToOpen)));
  promo::report_event(world, "[ " + what(Rotator::appToOpen) + " ] ");
}
}  // namespace

void banerUrl::openHere() { open_rotator_link<BannerDownloader>(world(), "Baner0"); }
void banerUrl1::openHere() { open_rotator_link<BannerDownloader1>(world(), "Baner1"); }

void openUrl::on_activate() {
  initGO = find("_init");
  if (opened) start_sequence("open_again", open_again());
}

void openUrl::on_first_frame() {
  opened = true;
  Otvori_URL();
}

// Stands in for the first frame, which an object gets only once.
engine::Sequence openUrl::open_again() {
  co_await engine::next_frame();
  Otvori_URL();
}

void openUrl::Otvori_URL() {
  engine::GameObject* init = initGO.get();
  engine::log_debug(init ? init->name() : "null");
  if (init)
    world().send(init, "btn_menu_back");
  else
    engine::log_warning("openUrl: the gun scene controller \"_init\" is not active");
  promo::open_link(world(), std::string(promo::kStoreDetails) + std::string(promo::kOwnStoreId));
  // Hidden again, so that the next showing is a new activation.
  object().set_active(false);
}

SALVO_CLASS(_bannerURL) { c.op("openHere", &_bannerURL::openHere); }
SALVO_CLASS(banerUrl) { c.op("openHere", &banerUrl::openHere); }
SALVO_CLASS(banerUrl1) { c.op("openHere", &banerUrl1::openHere); }
SALVO_CLASS(openUrl) { c.op("Otvori_URL", &openUrl::Otvori_URL); }
