#pragma once
// What the banner classes share: where the banner server is, the random query that keeps every
// request address new, the store page of an app and the analytics call.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/world.h"

namespace promo {

// The store's app-details address; an identifier follows it.
inline constexpr std::string_view kStoreDetails = "https://play.google.com/store/apps/details?id=";
// This app's own store identifier, opened from the gun side.
inline constexpr std::string_view kOwnStoreId = "org.salvo.firingsimulator";

// The server folder to use instead of the scene's: --banner-url, else the "bannerUrl" setting,
// else `scene_folder` as it stands. With none of them the banners are off: nothing is asked of
// any address, and `off` logs why at the debug level.
struct BannerServer {
  static inline std::string flag_url;  // set by the program from --banner-url
  static std::string folder(engine::World& world, const std::string& scene_folder);
  // True, with the debug line, when `folder` would be "".
  static bool off(engine::World& world, const std::string& scene_folder, const std::string& who);
};

// A random number from 0 to 100 in its shortest text form, e.g. "42.51237".
std::string random_query(engine::World& world);

// The store page of `app_id`: the identifier may hold only letters, digits, dots and
// underscores (a trailing line break of the text file is dropped), and is percent-encoded into
// the fixed https address. Anything else gives "" and logs the refusal.
std::string store_link(std::string_view app_id);

// An identifier as the log shows it: letters, digits and . _ - ~ as they stand, every other
// byte percent-encoded, so a server's control characters never reach a terminal raw.
std::string escaped_identifier(std::string_view app_id);

// The banner server's text files, read without side effects. A rotator's file names the store
// identifier as the text after the first "=" up to the next "=" or the end (nullopt without any
// "="); a carousel's file empties the cache when its whole body is "DELETE".
std::optional<std::string> banner_text_identifier(std::string_view body);
bool banner_text_purges(std::string_view body);

// The largest size in screen pixels at which the displays show a picture (their images' rects, or
// their sprite renderers' bounds through the main camera); {0, 0} when none can say. Pictures are
// asked for at this size, so none is held or uploaded larger than it is drawn.
glm::ivec2 drawn_size(engine::World& world, const std::vector<engine::ObjRef>& displays);

// Opens a store link outside the app; "" (no link yet, or a refused one) opens nothing.
void open_link(engine::World& world, const std::string& link);

// Sends an analytics event through the host; skipped off the device.
void report_event(engine::World& world, const std::string& event);

}  // namespace promo
