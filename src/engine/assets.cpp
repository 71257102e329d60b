/*
 * Turns resource paths into files under the asset roots and parses templates and scenes from them.
 * A request checks the template cache first; on a miss the file is resolved, read, parsed and
 * stored, so later callers share one immutable object. Every lookup goes through resolve, which
 * also records what it found. Pictures, sounds and clips are kept in a separate media cache that
 * this class owns but does not fill here.
 */
#include "engine/assets.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/frame_work.h"
#include "engine/internal/json_text.h"
#include "engine/internal/media_cache.h"
#include "engine/internal/templates.h"
#include "engine/log.h"

namespace engine {
namespace {
// A resource path names a file under an asset root and never leaves it.
bool safe_resource(std::string_view r) {
  if (r.empty() || r.front() == '/' || r.find('\\') != std::string_view::npos) return false;
  std::filesystem::path p{std::string(r)};
  for (auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

Assets::Assets(std::vector<std::filesystem::path> roots)
    : roots_(std::move(roots)), media_(std::make_unique<MediaCache>()) {}
// Defined here because destroying the unique_ptr needs the complete MediaCache type, which the
// public header only declares.
Assets::~Assets() = default;

Assets::MediaCache& Assets::media() { return *media_; }

void Assets::set_raster_scale(float s) {
  // An unchanged scale returns early, so repeated calls with the same value do not disturb the
  // media cache.
  if (s == raster_scale_) return;
  raster_scale_ = s;
  media_->raster_scale_changed();
}

std::optional<std::filesystem::path> Assets::resolve(std::string_view resource,
                                                     std::initializer_list<std::string_view> exts) const {
  if (!safe_resource(resource)) return std::nullopt;
  // Roots are the outer loop: a match in an earlier root wins even if it has a later extension
  // than one in the next root.
  for (auto& root : roots_)
    for (auto ext : exts) {
      std::string name = std::string(resource) + std::string(ext);
      std::filesystem::path p = root / name;
      std::error_code ec;
      // The error_code overload makes a missing or unreadable path count as no match instead of
      // throwing.
      if (!std::filesystem::is_regular_file(p, ec)) continue;
      found_.insert(std::move(name));
      return p;
    }
  return std::nullopt;
}

std::optional<std::string> Assets::read_text(std::string_view resource,
                                             std::initializer_list<std::string_view> exts) const {
  auto file = resolve(resource, exts);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Template::name() const {
  // A string "name" in the JSON wins; otherwise the last path segment serves, so
  // "Prefab/ShellAnimHold" gives "ShellAnimHold".
  if (root.is_object() && root.contains("name") && root["name"].is_string()) return root["name"].get<std::string>();
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {
TemplatePtr parse_file(const Assets& a, const std::string& resource, const std::string& path) {
  auto file = a.resolve(resource, {".json"});
  if (!file) return nullptr;
  note_frame_work(FrameWork::template_file, resource);
  auto text = a.read_text(resource, {".json"});
  auto t = std::make_shared<Template>();
  t->path = path;
  t->file = file->string();
  JsonFault fault;
  // A file that was found but could not be read is parsed as empty text, so it goes through the
  // same fault handling.
  auto root = parse_json(text ? *text : std::string(), fault);
  if (!root) {
    log_error(t->file + ": malformed JSON" + (fault.key.empty() ? "" : " at \"" + fault.key + "\"") + ": " + fault.reason);
    return nullptr;
  }
  t->root = std::move(*root);
  if (!t->root.is_object()) {
    log_error(t->file + ": expected a JSON object at the top");
    return nullptr;
  }
  return t;
}
}  // namespace

TemplatePtr Assets::object_template(std::string_view path) {
  // The folder prefix is part of the key because scenes share this map; a template and a scene
  // both called "main" stay apart.
  std::string key = "templates/" + std::string(path);
  if (auto it = templates_.find(key); it != templates_.end()) return it->second;
  TemplatePtr t = parse_file(*this, key, std::string(path));
  // Null can mean missing or malformed. Resolving again tells them apart, since parse_file has
  // already logged a malformed file.
  if (!t && !resolve(key, {".json"})) log_error("no template \"" + std::string(path) + "\" (looked for " + key + ".json)");
  if (t) templates_[key] = t;
  return t;
}

TemplatePtr Assets::scene(std::string_view name) {
  std::string key = "scenes/" + std::string(name);
  if (auto it = templates_.find(key); it != templates_.end()) return it->second;
  TemplatePtr t = parse_file(*this, key, std::string(name));
  if (!t && !resolve(key, {".json"})) log_error("no scene \"" + std::string(name) + "\" (looked for " + key + ".json)");
  if (t) templates_[key] = t;
  return t;
}

}  // namespace engine
