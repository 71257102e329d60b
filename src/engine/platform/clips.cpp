// Animation clips: clips/<path>.json read into AnimClip, cached by Assets, and the field codec.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/assets.h"
#include "engine/field_codec.h"
#include "engine/frame_work.h"
#include "engine/internal/json_text.h"
#include "engine/internal/load_context.h"
#include "engine/internal/media_cache.h"
#include "engine/log.h"

namespace engine {
namespace {
using nlohmann::json;
using Property = AnimTrack::Property;

// "clips/x" and "x" name the same clip: state machines write the folder, players usually do not.
std::string clip_key(std::string_view path) {
  // One leading prefix is cut, so "clips/enemies/walk" and "enemies/walk" both become
  // "enemies/walk". The lookups below put "clips/" in front again, and an uncut prefix would send
  // them to clips/clips/.
  constexpr std::string_view prefix = "clips/";
  if (path.substr(0, prefix.size()) == prefix) path.remove_prefix(prefix.size());
  return std::string(path);
}

// The default clip name is what follows the last slash: "enemies/walk" gives "walk", and a key
// without a slash is used whole.
std::string base_name(const std::string& key) {
  auto slash = key.find_last_of('/');
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

// Parsed clips and placeholders both begin here, so name, path and file are filled in even when
// nothing could be read. A header may replace the name later; the path stays the cache key.
std::shared_ptr<AnimClip> empty_clip(const std::string& key, const std::string& file) {
  auto c = std::make_shared<AnimClip>();
  c->name = base_name(key);
  c->path = key;
  c->file = file;
  return c;
}

// Names must match exactly, case included. `out` is written only on success.
bool read_property(const json& j, Property& out) {
  static const std::pair<const char*, Property> names[] = {{"position", Property::position},
                                                           {"rotation", Property::rotation},
                                                           {"scale", Property::scale},
                                                           {"shown", Property::shown},
                                                           {"sprite", Property::sprite}};
  if (!j.is_string()) return false;
  for (auto& [n, p] : names)
    if (j.get<std::string>() == n) return out = p, true;
  return false;
}

// One key's value; `dims` says how many vector components position and scale keys gave.
bool read_value(const json& v, Property p, AnimKey& k, int& dims, std::string& err) {
  switch (p) {
    case Property::position:
    case Property::scale:
      // A lone number scales x and y alike and keeps z at 1: 2 becomes (2, 2, 1) with dims 2. For
      // position a lone number falls through to the array check and is refused.
      if (float s; p == Property::scale && json_float(v, s)) {
        k.v = glm::vec3(s, s, 1.0f);
        dims = 2;
        return true;
      }
      // The comma form sets `err` first and then returns false; the readers here all report
      // failure this way.
      if (!v.is_array() || v.size() < 2 || v.size() > 3) return err = "\"v\" must be [x, y] or [x, y, z]", false;
      // With [x, y] the loop never reaches z, so it stays 0 and dims = 2 records that it was not
      // given.
      k.v = glm::vec3(0.0f);
      for (size_t i = 0; i < v.size(); ++i)
        if (!json_float(v[i], k.v[int(i)])) return err = "\"v\" must be numbers within float range", false;
      dims = int(v.size());
      return true;
    // The angle travels in x alone.
    case Property::rotation:
      if (!json_float(v, k.v.x)) return err = "\"v\" must be degrees, a number within float range", false;
      k.v.y = k.v.z = 0.0f;
      return true;
    case Property::shown:
      if (!v.is_boolean()) return err = "\"v\" must be true or false", false;
      k.flag = v.get<bool>();
      return true;
    case Property::sprite:
      // An explicit null is a valid key that shows no sprite, unlike a missing "v", which
      // read_track refuses.
      if (v.is_null()) return k.sprite.clear(), true;
      if (!v.is_string()) return err = "\"v\" must be a sprite path (or null for none)", false;
      k.sprite = v.get<std::string>();
      return true;
  }
  return false;
}

// On failure `tr` may be half filled, so the caller must drop it. An unknown field fails the whole
// track, whereas in the clip's header it is only logged.
bool read_track(const json& j, AnimTrack& tr, std::string& err) {
  if (!j.is_object()) return err = "must be an object", false;
  for (auto& [key, v] : j.items())
    if (key != "path" && key != "property" && key != "keys") return err = "has no field \"" + key + "\"", false;
  if (j.contains("path")) {
    if (!j["path"].is_string()) return err = "\"path\" must be a string", false;
    tr.path = j["path"].get<std::string>();
  }
  if (!j.contains("property") || !read_property(j["property"], tr.property))
    return err = "\"property\" must be one of position, rotation, scale, shown, sprite", false;
  // Refusing an empty list here is what lets parse_clip call keys.back() without a check.
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
    return err = "\"keys\" must be a list of at least one key", false;
  // Starts at the maximum and drops to the fewest components given by a key: [1, 2, 3] followed by
  // [4, 5] gives 2. Rotation, shown and sprite keys leave it at 3.
  tr.dims = 3;
  for (size_t i = 0; i < j["keys"].size(); ++i) {
    const json& kj = j["keys"][i];
    AnimKey k;
    int dims = 3;
    std::string why;
    float t = 0.0f;
    // The order matters: `kj` is const, and indexing a const object by a missing name is
    // undefined, so contains() must come first. An empty `why` after this chain means the key was
    // read.
    if (!kj.is_object() || !kj.contains("t") || !json_float(kj["t"], t) || t < 0.0f)
      why = "needs \"t\", a time in seconds of at least 0 within float range";
    else if (!kj.contains("v"))
      why = "needs a value \"v\"";
    else if (read_value(kj["v"], tr.property, k, dims, why))
      k.t = t;
    // The number is the key's place in the file, since sorting happens only after the loop.
    if (!why.empty()) return err = "key " + std::to_string(i) + ": " + why, false;
    tr.dims = std::min(tr.dims, dims);
    tr.keys.push_back(std::move(k));
  }
  // Keys may be written in any order. Stability keeps keys with equal times in file order, and the
  // last element becomes the latest key.
  std::stable_sort(tr.keys.begin(), tr.keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.t < b.t; });
  return true;
}

// Nothing here fails the clip: a bad field is logged and the value already in `c` stays.
void read_header(const json& root, AnimClip& c, const std::string& file, bool& has_length) {
  for (auto& [key, v] : root.items())
    if (key != "name" && key != "length" && key != "loop" && key != "tracks")
      log_error(file + ": a clip has no field \"" + key + "\" (ignored)");
  if (root.contains("name")) {
    if (root["name"].is_string() && !root["name"].get<std::string>().empty()) c.name = root["name"].get<std::string>();
    else log_error(file + ": \"name\" must be a non-empty string; the clip is called \"" + c.name + "\"");
  }
  if (root.contains("length")) {
    // Zero is a legal length, so `has_length` records that one was given instead of testing the
    // length itself.
    if (float length; json_float(root["length"], length) && length >= 0.0f) {
      c.length = length;
      has_length = true;
    } else {
      log_error(file + ": \"length\" must be seconds, at least 0; the last key's time is used");
    }
  }
  if (root.contains("loop")) {
    if (root["loop"].is_boolean()) c.loop = root["loop"].get<bool>();
    else log_error(file + ": \"loop\" must be true or false");
  }
}

// A bad track is reported and left out; the rest of the clip stays usable.
AnimClipPtr parse_clip(const std::string& text, const std::string& key, const std::string& file) {
  // The result is never null; on malformed JSON this bare clip is returned as it is.
  auto c = empty_clip(key, file);
  JsonFault fault;
  auto parsed = parse_json(text, fault);
  if (!parsed) {
    log_error(file + ": malformed JSON" + (fault.key.empty() ? "" : " at \"" + fault.key + "\"") + ": " + fault.reason +
              "; the clip is empty");
    return c;
  }
  json root = std::move(*parsed);
  if (!root.is_object()) {
    log_error(file + ": a clip must be a JSON object; the clip is empty");
    return c;
  }
  bool has_length = false;
  read_header(root, *c, file, has_length);
  if (root.contains("tracks") && !root["tracks"].is_array()) log_error(file + ": \"tracks\" must be a list");
  // A missing or mistyped list becomes an empty one, so the header's values still count.
  const json tracks = root.contains("tracks") && root["tracks"].is_array() ? root["tracks"] : json::array();
  float last_key = 0.0f;
  for (size_t i = 0; i < tracks.size(); ++i) {
    AnimTrack tr;
    std::string err;
    if (!read_track(tracks[i], tr, err)) {
      std::string where = tracks[i].is_object() && tracks[i].contains("path") && tracks[i]["path"].is_string()
                              ? " (path \"" + tracks[i]["path"].get<std::string>() + "\")"
                              : "";
      log_error(file + ": track " + std::to_string(i) + where + ": " + err + "; the track is left out");
      continue;
    }
    last_key = std::max(last_key, tr.keys.back().t);
    c->tracks.push_back(std::move(tr));
  }
  // Tracks ending at 0.5 and 1.2 give 1.2, and no usable tracks give 0. A stated length wins even
  // when keys lie beyond it.
  if (!has_length) c->length = last_key;
  return c;
}

// Caching the empty clip means later requests for the key share one object and do not search the
// disk or log again.
AnimClipPtr placeholder(Assets& assets, const std::string& key) {
  auto& cache = assets.media().clips;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  AnimClipPtr c = empty_clip(key, "clips/" + key + ".json");
  cache.emplace(key, c);
  return c;
}
}  // namespace

// A cache hit returns before the work is noted, so only misses count as frame work. Clips with
// broken JSON are cached too, and so are not parsed again on the next request.
AnimClipPtr Assets::clip(std::string_view path) {
  const std::string key = clip_key(path);
  auto& cache = media().clips;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  note_frame_work(FrameWork::clip, key);
  // The resolved path is kept for parse_clip's messages. Text exists only if the file resolved, so
  // `file` can be dereferenced below.
  auto file = resolve("clips/" + key, {".json"});
  auto text = file ? read_text("clips/" + key, {".json"}) : std::nullopt;
  if (!text) {
    log_error("no clip \"" + key + "\" (looked for clips/" + key + ".json); it is empty");
    return placeholder(*this, key);
  }
  AnimClipPtr c = parse_clip(*text, key, file->string());
  cache.emplace(key, c);
  return c;
}

// A null field is a success and leaves a null pointer; a missing clip is a failure but still sets
// a usable one.
bool FieldCodec<AnimClipPtr>::load(AnimClipPtr& f, const FieldData& data, LoadContext& ctx, std::string& err) {
  if (data.is_null()) return f = nullptr, true;
  std::string path;
  if (!path_of(data, path, err)) return false;
  const std::string key = clip_key(path);
  // The cache is asked first, so a key already held, placeholder included, needs no file lookup.
  if (!ctx.assets.media().clips.count(key) && !ctx.assets.resolve("clips/" + key, {".json"})) {
    f = placeholder(ctx.assets, key);  // never null, so the players need no checks
    return err = "no clip \"" + path + "\" (looked for clips/" + key + ".json)", false;
  }
  f = ctx.assets.clip(key);
  return true;
}

// Gives the key without "clips/", a form load() accepts again as a path.
std::string FieldCodec<AnimClipPtr>::show(const AnimClipPtr& v) { return v ? v->path : "null"; }

}  // namespace engine
