/*
 * Runs a rotating banner as a chain of sequences: fetch a text file, start the picture downloads
 * side by side, wait until each has ended, then show one picture per interval. The sequences
 * communicate through class-level statics, which the tap handlers also read for the link and
 * index. The displays stay hidden until a picture is ready, and a failed text request or a missing
 * identifier ends the chain with them hidden.
 */
#include "promo/BannerDownloader.h"

#include "engine/log.h"
#include "engine/picture.h"
#include "engine/ui.h"
#include "engine/web.h"
#include "promo/banner_server.h"

namespace {
constexpr int kPictures = 3;
}  // namespace

template <class Self> void BannerRotator<Self>::on_first_frame() {
  // Class-level state outlives a single object, so the count must return to zero before new
  // downloads add to it.
  downloadCounter = 0;
  waitTime = float(intervalTime);
  if (!URL_LOCATIONS.empty()) {
    randomLink = world().random().range(0, int(URL_LOCATIONS.size()));
    URL_LOCATION = URL_LOCATIONS[size_t(randomLink)];
  }
  // The folder has to be picked first, because it is the fallback when neither the flag nor the
  // setting names a server.
  if (promo::BannerServer::off(world(), URL_LOCATION, object().name())) {
    show_banners(false);
    return;
  }
  start_sequence("getTxt", getTxt());
}

template <class Self> std::string BannerRotator<Self>::server_file() {
  return promo::BannerServer::folder(world(), URL_LOCATION) + "/" + PACKAGE_NAME + "." + SIZE + "." + MARKET_NAME;
}

template <class Self> engine::Sequence BannerRotator<Self>::getTxt() {
  show_banners(false);
  didFinishDownload = false;
  std::string file = server_file();
  auto req = world().web().get(file + ".txt?q=" + promo::random_query(world()), engine::WebBody::text);
  co_await engine::wait_for(req);
  if (!req->error().empty()) {
    engine::log_warning("WWW Error: " + req->error());
    co_return;
  }
  auto id = promo::banner_text_identifier(req->text());
  if (!id) {
    engine::log_warning("no store identifier in " + req->url());
    co_return;
  }
  // The raw text is kept for logs and events, while the link may come back empty if the identifier
  // is refused. A refusal does not stop the pictures from being downloaded and shown.
  appToOpen = *id;
  linkToOpen = promo::store_link(*id);
  for (int i = 1; i <= kPictures; ++i)
    start_sequence("DownloadImage", DownloadImage(file + "_" + std::to_string(i) + ".png?q=" + promo::random_query(world())));
  // This ends even when downloads fail, since failures are counted too. If none succeeded, the
  // rotation is not started and the displays remain hidden.
  co_await engine::wait_until([] { return didFinishDownload; });
  if (!bannerSprites.empty()) start_sequence("SwapBannersOnInterval", SwapBannersOnInterval());
}

template <class Self> engine::Sequence BannerRotator<Self>::DownloadImage(std::string url) {
  auto req = world().web().get(std::move(url), engine::WebBody::picture, promo::drawn_size(world(), banners));
  co_await engine::wait_for(req);
  if (req->error().empty())
    bannerSprites.push_back(engine::make_sprite(req->picture(), {0.5f, 0.5f}, 100.0f));
  else
    engine::log_warning("WWW Error: " + req->error() + " (" + req->url() + ")");
  // Counted on success and failure alike: with two pictures received and one failed the count
  // still reaches 3, and the rotation runs over the two.
  if (++downloadCounter == kPictures) didFinishDownload = true;
}

template <class Self> engine::Sequence BannerRotator<Self>::SwapBannersOnInterval() {
  // Two rotators of one class share the index; it never points past this one's pictures.
  if (bannerIndex >= int(bannerSprites.size())) bannerIndex = 0;
  const engine::SpritePtr& picture = bannerSprites[size_t(bannerIndex)];
  for (auto& b : banners) {
    if (!b) continue;
    // A UI image takes precedence over a sprite renderer on the same object.
    if (auto* image = b->get<engine::UiImage>()) {
      image->sprite = picture;
      image->keep_aspect = true;
    } else if (auto* sr = b->get<engine::SpriteRenderer>()) {
      sr->sprite = picture;
    }
    b->set_active(true);
  }
  // Advanced before the wait, so while a picture is on screen the index already names the next
  // one. With three pictures, showing index 2 stores 0.
  if (++bannerIndex >= int(bannerSprites.size())) bannerIndex = 0;
  co_await engine::wait_seconds(waitTime);
  show_banners(false);
  // Each turn hands over to a fresh sequence instead of looping, and the index carries the
  // position across.
  start_sequence("SwapBannersOnInterval", SwapBannersOnInterval());
}

template <class Self> void BannerRotator<Self>::show_banners(bool shown) {
  for (auto& b : banners)
    if (b) b->set_active(shown);
}

// The member definitions are in this source file alone, so both rotators are instantiated here for
// other units to link against.
template class BannerRotator<BannerDownloader>;
template class BannerRotator<BannerDownloader1>;

namespace {
// Registers the same names for both rotators. The members are inherited, so &T::SIZE points to a
// member of BannerRotator<T>; the field types are therefore spelled out.
template <class T> void describe_rotator(engine::ClassBuilder<T>& c) {
  c.template field<std::vector<std::string>>("URL_LOCATIONS", &T::URL_LOCATIONS);
  c.template field<std::string>("PACKAGE_NAME", &T::PACKAGE_NAME);
  c.template field<std::string>("SIZE", &T::SIZE);
  c.template field<std::string>("MARKET_NAME", &T::MARKET_NAME);
  c.template field<std::vector<engine::ObjRef>>("banners", &T::banners);
  c.template field<int>("intervalTime", &T::intervalTime);
  c.template field<std::vector<engine::SpritePtr>>("bannerSprites", &T::bannerSprites);
  c.template field<std::string>("URL_LOCATION", &T::URL_LOCATION);
  c.static_field("waitTime", &T::waitTime);
  c.static_field("randomLink", &T::randomLink);
  c.static_field("linkToOpen", &T::linkToOpen);
  c.static_field("appToOpen", &T::appToOpen);
  c.static_field("downloadCounter", &T::downloadCounter);
  c.static_field("didFinishDownload", &T::didFinishDownload);
  c.static_field("bannerIndex", &T::bannerIndex);
}
}  // namespace

SALVO_CLASS(BannerDownloader) { describe_rotator(c); }
SALVO_CLASS(BannerDownloader1) { describe_rotator(c); }
