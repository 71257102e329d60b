#pragma once
// Resources by path ("Prefab/ShellAnimHold", "sounds/shot_mg4", "scene_gun/Menu_Guns/03"),
// looked up under the asset roots and cached. A missing or broken resource is logged once with
// its file and yields a placeholder or null; play goes on.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SoundClip;  // audio.h
struct Sprite;     // render.h
struct AnimClip;   // animation.h
struct Template;   // a parsed object tree, templates.h

using SoundClipPtr = std::shared_ptr<const SoundClip>;
using SpritePtr = std::shared_ptr<const Sprite>;
using AnimClipPtr = std::shared_ptr<const AnimClip>;
using TemplatePtr = std::shared_ptr<const Template>;

class Assets {
 public:
  explicit Assets(std::vector<std::filesystem::path> roots);
  ~Assets();
  const std::vector<std::filesystem::path>& roots() const { return roots_; }

  // The file for a resource path, trying each extension in order ("" = as given).
  std::optional<std::filesystem::path> resolve(std::string_view resource,
                                               std::initializer_list<std::string_view> exts) const;
  std::optional<std::string> read_text(std::string_view resource,
                                       std::initializer_list<std::string_view> exts) const;
  // Every file found so far, as a path under its root ("sprites/ui/slider_bg.svg"): what a run
  // has used, e.g. the files its first frame needs (the browser build sends those first).
  const std::set<std::string>& files_found() const { return found_; }

  // Templates and scenes: JSON under templates/ and scenes/.
  TemplatePtr object_template(std::string_view path);  // "Prefab/ShellAnimHold"
  TemplatePtr scene(std::string_view name);            // "main"

  // Media, implemented by the media layer. Never null: a broken picture is a visible placeholder,
  // a broken sound is silent, a broken clip is empty.
  SpritePtr sprite(std::string_view path);  // sprites/<path>.svg or .png
  SoundClipPtr sound(std::string_view path);  // sounds/<path>.wav
  AnimClipPtr clip(std::string_view path);   // clips/<path>.json

  // Screen height the sprites are rasterised for; a change re-rasterises SVGs on next use.
  void set_raster_scale(float pixels_per_unit_on_screen);
  float raster_scale() const { return raster_scale_; }

  // Media caches are kept by the media layer through these slots.
  struct MediaCache;
  MediaCache& media();

 private:
  std::vector<std::filesystem::path> roots_;
  mutable std::set<std::string> found_;
  std::map<std::string, TemplatePtr, std::less<>> templates_;
  std::unique_ptr<MediaCache> media_;
  float raster_scale_ = 100.0f;
};

}  // namespace engine
