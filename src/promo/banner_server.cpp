/*
 * Holds the stateless helpers behind the banners: choosing the server folder, reading the text
 * files, building links and sizing pictures. Text from the server passes through a strict
 * character check before it becomes part of a store address, and a refused identifier turns into
 * an empty link that open_link ignores. World services such as settings, camera and web are
 * reached through the world passed in.
 */
#include "promo/banner_server.h"

#include <cctype>
#include <charconv>

#include "core/settings_keys.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/web.h"

namespace promo {

std::string BannerServer::folder(engine::World& world, const std::string& scene_folder) {
  // The command-line value wins over the setting, and the setting over the scene's folder; an
  // empty string at one level falls through to the next.
  if (!flag_url.empty()) return flag_url;
  std::string setting = settings::read(world.store(), settings::bannerUrl);
  return setting.empty() ? scene_folder : setting;
}

bool BannerServer::off(engine::World& world, const std::string& scene_folder, const std::string& who) {
  if (!folder(world, scene_folder).empty()) return false;
  engine::log_debug(who + ": no banner server (--banner-url or the bannerUrl setting), banners off");
  return true;
}

std::string random_query(engine::World& world) {
  float r = world.random().range(0.0f, 100.0f);
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, r).ptr;
  return std::string(buf, end);
}

namespace {
bool store_id_char(unsigned char ch) { return std::isalnum(ch) || ch == '.' || ch == '_'; }

std::string percent_encode(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : s) {
    if (std::isalnum(ch) || ch == '.' || ch == '_' || ch == '-' || ch == '~') {
      out += char(ch);
    } else {
      out += '%';
      // The high four bits give the first digit and the low four the second: a line feed, byte 10,
      // becomes "%0A".
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  return out;
}
}  // namespace

std::string store_link(std::string_view app_id) {
  std::string_view id = app_id;
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.remove_suffix(1);
  bool ok = !id.empty() && id.size() <= 150;
  // The ASCII test comes before isalnum, whose answer for higher bytes depends on the locale. One
  // bad character keeps ok false for the rest of the loop.
  for (unsigned char ch : id) ok = ok && ch < 0x80 && store_id_char(ch);
  if (!ok) {
    engine::log_warning("refused the store identifier \"" + escaped_identifier(app_id) +
                        "\" (percent-encoded here): only letters, digits, dots and underscores");
    return {};
  }
  return std::string(kStoreDetails) + percent_encode(id);
}

std::string escaped_identifier(std::string_view app_id) { return percent_encode(app_id); }

std::optional<std::string> banner_text_identifier(std::string_view body) {
  size_t first = body.find('=');
  if (first == std::string_view::npos) return std::nullopt;
  size_t next = body.find('=', first + 1);
  // For "id=com.a.b=x" the signs are at 2 and 10, so the 7 characters "com.a.b" are returned. A
  // body ending at its first "=" gives an empty string, not nullopt.
  return std::string(body.substr(first + 1, next == std::string_view::npos ? std::string_view::npos : next - first - 1));
}

// The match is exact, so "DELETE" followed by a line break does not purge.
bool banner_text_purges(std::string_view body) { return body == "DELETE"; }

glm::ivec2 drawn_size(engine::World& world, const std::vector<engine::ObjRef>& displays) {
  glm::vec2 most{0.0f};
  engine::Camera* cam = world.main_camera();
  for (const engine::ObjRef& ref : displays) {
    engine::GameObject* d = ref.get();
    if (!d) continue;
    glm::vec2 lo{0.0f}, hi{0.0f};
    if (auto* rect = d->get<engine::UiRect>(); rect && d->get<engine::UiImage>()) {
      rect->screen_rect(lo, hi);
    } else if (auto* sr = d->get<engine::SpriteRenderer>(); sr && cam) {
      sr->bounds(lo, hi);
      // Projection may reverse an axis, so the corners are sorted again before the size is taken.
      glm::vec2 a = cam->world_to_screen(glm::vec3(lo, 0.0f)), b = cam->world_to_screen(glm::vec3(hi, 0.0f));
      lo = glm::min(a, b), hi = glm::max(a, b);
    }
    // Width and height grow separately: displays of 300x50 and 120x80 give 300x80. One that cannot
    // be measured adds zero.
    most = glm::max(most, hi - lo);
  }
  // Rounded up so that a fractional size does not lose a pixel: 99.2 becomes 100.
  return glm::ivec2(glm::ceil(most));
}

void open_link(engine::World& world, const std::string& link) {
  if (!link.empty()) world.web().open_external(link);
}

void report_event(engine::World& world, const std::string& event) {
  if (world.host().on_device()) world.host().call("callFlurry_single", {event});
}

}  // namespace promo
