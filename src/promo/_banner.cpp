/*
 * Shows a slide show of pictures cached on disk and refreshes that cache when the stored day
 * differs from today's. A refresh runs as linked sequences: purge, read the text file, then
 * download and save alternately, one picture at a time, until a failure or the limit ends the pass
 * and the slide show starts. The picture count and the last day are kept in the settings, so a
 * later start on the same day goes straight to the slides. Files must stay numbered from 1 without
 * gaps, because the purge and the slide show both walk them by number.
 */
#include "promo/_banner.h"

#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/web.h"
#include "promo/banner_server.h"

namespace {
std::string cache_name(int n) { return "Com" + std::to_string(n) + ".png"; }
}  // namespace

void _banner::on_first_frame() {
  disableBanner();
  // The cache is left as it is: a server named again later shows it.
  if (promo::BannerServer::off(world(), URL_LOCATION, object().name())) return;
  auto& store = world().store();
  curUpdate = world().calendar().day_of_month();
  LastUpdate = settings::read(store, settings::Last);
  currentUrl = settings::read(store, settings::Links);
  engine::log_warning(std::to_string(curUpdate) + " || " + std::to_string(LastUpdate) + "||" + currentUrl);
  if (DebugOn) {
    // Debug mode starts neither a download nor the slide show, so the displays stay hidden.
    start_sequence("DELETEALL", DELETEALL());
    maxNum = 0;
  } else if (LastUpdate == curUpdate) {
    engine::log_warning("IS UPDATED");
    maxNum = settings::read(store, settings::maxNu);
    start_sequence("carousel", carousel());
  } else {
    maxNum = 0;
    start_sequence("getTxt", getTxt());
  }
}

std::string _banner::server_file() const {
  return promo::BannerServer::folder(world(), URL_LOCATION) + "/" + PACKAGE_NAME + "." + SIZE + "." + MARKET_NAME;
}

std::string _banner::cache_address(int n) const {
  return "file:" + world().web().data_dir().string() + "/" + cache_name(n);
}

engine::Sequence _banner::getTxt() {
  start_sequence("DELETEALL", DELETEALL());
  // The purge must finish first. It deletes files under the names the downloads will use, and at
  // its end it overwrites the link, day and count settings.
  co_await engine::wait_until([this] { return !sequence_running("DELETEALL"); });
  std::string address = server_file() + ".txt";
  engine::log_warning(address);
  auto req = world().web().get(address, engine::WebBody::text);
  co_await engine::wait_for(req);
  if (!req->error().empty()) {
    engine::log_warning("NO TXT FILE FOUND :" + address);
    // The day is not stamped here and the purge has set it to 0, so the next start tries the
    // server again.
    maxNum = 0;
    disableBanner();
    co_return;
  }
  currentUrl = req->text();
  settings::write(world().store(), settings::Links, currentUrl);
  engine::log_warning(currentUrl);
  if (promo::banner_text_purges(currentUrl))
    start_sequence("DELETEALL", DELETEALL());
  else
    start_sequence("DownloadImg", DownloadImg());
}

engine::Sequence _banner::DownloadImg() {
  // Checked before each request, so a pass that reaches the limit ends like one that ran out of
  // pictures and still shows what it saved.
  if (maxNum >= kMaxPictures) {
    end_pass("the banner cache holds its limit of " + std::to_string(kMaxPictures) + " pictures");
    co_return;
  }
  // Decoded and shrunk to the display's size on the worker: the cache keeps what is shown.
  auto req = world().web().get(server_file() + "_" + std::to_string(Num) + ".png", engine::WebBody::picture,
                               promo::drawn_size(world(), banners));
  co_await engine::wait_for(req);
  if (!req->error().empty()) {
    // This is also the normal end of a pass: if pictures 1 to 3 exist and 4 does not, the request
    // for 4 fails and the slide show runs over three.
    end_pass(req->error());
    co_return;
  }
  start_sequence("SaveImg", SaveImg(req->picture()));
}

void _banner::end_pass(const std::string& why) {
  // Stamping the day even after a failure keeps later starts on this day from downloading again.
  LastUpdate = world().calendar().day_of_month();
  settings::write(world().store(), settings::Last, LastUpdate);
  engine::log_warning(std::to_string(settings::read(world().store(), settings::Last)) + " ||" +
                      std::to_string(LastUpdate) + "||" + std::to_string(maxNum));
  engine::log_warning("WWW Error: " + why);
  if (maxNum != 0)
    start_sequence("carousel", carousel());
  else
    disableBanner();
}

engine::Sequence _banner::SaveImg(engine::PicturePtr picture) {
  co_await engine::end_of_frame();
  auto job = world().web().save_png(std::move(picture), cache_name(Num));
  co_await engine::wait_for(job);
  if (!job->error().empty()) {
    // A picture that is not on disk is not counted: the cache stays numbered without gaps.
    engine::log_error("cannot cache a banner picture: " + job->error());
    end_pass(job->error());
    co_return;
  }
  engine::log_warning("SAVE" + (world().web().data_dir() / cache_name(Num)).string());
  // Both numbers move together and only after the file is written, so during a pass Num stays one
  // ahead of maxNum: three saved pictures mean that 4 is fetched next.
  ++Num;
  ++maxNum;
  // Stored after every picture, so the saved count matches the files even if the pass is cut
  // short.
  settings::write(world().store(), settings::maxNu, maxNum);
  world().store().save();
  start_sequence("DownloadImg", DownloadImg());
}

engine::Sequence _banner::carousel() {
  // Wraps past the last picture: with maxNum 3, showing picture 3 leaves 4 here, which becomes 1.
  if (currentNum > maxNum) currentNum = 1;
  auto req = world().web().get(cache_address(currentNum), engine::WebBody::picture, promo::drawn_size(world(), banners));
  co_await engine::wait_for(req);
  if (!req->error().empty()) {
    engine::log_warning("WWW Error: " + req->error());
    // An unreadable picture sends the show back to the first one. The pause below still applies,
    // so failures are not retried every frame.
    currentNum = 1;
  } else {
    enableeBanner();
    if (auto* mat = UrlMat.get()) {
      if (!mat->material) mat->material = std::make_shared<engine::Material>();
      mat->material->main_texture = engine::make_sprite(req->picture());
    }
    ++currentNum;
  }
  co_await engine::wait_seconds(SlideShowPause);
  disableBanner();
  engine::log_warning("Next ");
  start_sequence("carousel", carousel());
}

engine::Sequence _banner::DELETEALL() {
  disableBanner();
  // Finds files by trying to load them instead of trusting the stored count. With Com1.png to
  // Com3.png present, loading number 4 fails and ends the loop.
  num = 1;
  finished = false;
  while (!finished) {
    // Raw bytes are enough to learn whether the file exists, without decoding a picture.
    auto req = world().web().get(cache_address(num), engine::WebBody::bytes);
    co_await engine::wait_for(req);
    if (!req->error().empty()) {
      finished = true;
      engine::log_warning("DELLETED ALL " + req->error());
    } else {
      std::string error;
      if (!world().web().remove(cache_name(num), error)) engine::log_warning("cannot delete a banner picture: " + error);
      // Moves on even when a removal fails; otherwise the same file would be loaded again forever.
      ++num;
    }
  }
  auto& store = world().store();
  currentUrl = " ";
  settings::write(store, settings::Links, currentUrl);
  // No day of the month is 0, so the next start takes the refresh path.
  LastUpdate = 0;
  settings::write(store, settings::Last, LastUpdate);
  maxNum = 0;
  settings::write(store, settings::maxNu, maxNum);
  store.save();
  engine::log_warning("DELLETEDALL");
}

void _banner::disableBanner() {
  for (auto& b : banners)
    if (b) b->set_active(false);
}

void _banner::enableeBanner() {
  for (auto& b : banners)
    if (b) b->set_active(true);
}

SALVO_CLASS(_banner) {
  c.field("DebugOn", &_banner::DebugOn);
  c.field("URL_LOCATION", &_banner::URL_LOCATION);
  c.field("PACKAGE_NAME", &_banner::PACKAGE_NAME);
  c.field("SIZE", &_banner::SIZE);
  c.field("MARKET_NAME", &_banner::MARKET_NAME);
  c.field("UrlMat", &_banner::UrlMat);
  c.field("banners", &_banner::banners);
  c.field("SlideShowPause", &_banner::SlideShowPause);
  c.static_field("currentUrl", &_banner::currentUrl);
}
