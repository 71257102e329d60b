#pragma once
#include <limits>
// The orthographic camera: size is half the visible height in world units; the aspect follows
// the screen. A behaviour may replace the projection or the world-to-camera matrix each frame.
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene.h"

namespace engine {

class World;

class Camera : public Component {
 public:
  float orthographic_size = 5.0f;
  glm::vec4 background{0.0f, 0.0f, 0.0f, 1.0f};
  bool invert_culling = false;  // drawn mirrored geometry stays visible either way; kept for parity
  float near_clip = -100.0f, far_clip = 100.0f;

  float aspect() const;  // screen width / height
  glm::ivec2 pixel_size() const;

  glm::mat4 projection() const;  // the replacement if set, else the orthographic projection
  glm::mat4 default_projection() const;
  void set_projection(const glm::mat4& m) { projection_ = m; }
  void reset_projection() { projection_.reset(); }
  glm::mat4 world_to_camera() const;  // the replacement if set, else inverse of the placement
  void set_world_to_camera(const glm::mat4& m) { view_ = m; }
  void reset_world_to_camera() { view_.reset(); }
  glm::mat4 view_projection() const { return projection() * world_to_camera(); }

  // Screen pixels: origin bottom-left, y up. z of the result is the camera's distance plane 0.
  glm::vec2 world_to_screen(glm::vec3 world) const;
  glm::vec3 screen_to_world(glm::vec2 screen) const;

 private:
  std::optional<glm::mat4> projection_, view_;
};

// Width over height of the main camera, or of the screen while no camera stands.
float view_aspect(const World& world);

// A world hit area: a rectangle in the object's local units, centred on `offset`.
class HitArea : public Component {
 public:
  glm::vec2 size{1.0f, 1.0f};
  glm::vec2 offset{0.0f, 0.0f};
  // Lies behind every other hit area: takes the pointer only where none of them does (a frame
  // that is grabbed around the parts it carries).
  bool behind = false;
  // A direct child whose picture moves on its own (a magazine or box that swings out while its
  // object stays put): the rectangle rides in that child's frame, and its sprite decides what
  // lies on top. Empty: the object's own frame.
  std::string follows;

  bool contains_world(glm::vec2 world_point) const;
  // The rectangle's centre in world units.
  glm::vec3 world_center() const;
  // The object whose frame and sprite the rectangle takes: the followed child, else its own.
  const GameObject& shape_object() const;
};

// The screen-space interface: a rect anchored in its parent rect (the screen at the root),
// laid out in reference pixels (1280x720, scaled by the screen height).
class UiRect : public Component {
 public:
  glm::vec2 anchor_min{0.5f, 0.5f}, anchor_max{0.5f, 0.5f};
  glm::vec2 anchored_position{0.0f, 0.0f};  // pivot offset from the anchor, reference pixels
  glm::vec2 size{100.0f, 100.0f};           // added to the anchor span, reference pixels
  glm::vec2 pivot{0.5f, 0.5f};
  bool takes_pointer = false;  // widgets that react set this
  int order = 0;               // sorting among siblings' canvases; higher draws later
  // Where it stands on a narrow screen (World::narrow), each where it differs from the above;
  // NaN (the default) keeps the value above. There a rect that takes the pointer is also at
  // least a finger's size each way it is not stretched (World::min_touch), about its pivot.
  glm::vec2 narrow_anchor_min{kKeep}, narrow_anchor_max{kKeep}, narrow_position{kKeep}, narrow_size{kKeep},
      narrow_pivot{kKeep};
  static constexpr float kKeep = std::numeric_limits<float>::quiet_NaN();

  // The rect on screen in pixels (min corner, max corner), y up.
  void screen_rect(glm::vec2& lo, glm::vec2& hi) const;
  // The values in use on this screen: the narrow ones on a narrow screen where set.
  glm::vec2 used_anchor_min() const;
  glm::vec2 used_anchor_max() const;
  glm::vec2 used_position() const;
  glm::vec2 used_size() const;
  glm::vec2 used_pivot() const;
  bool contains_screen(glm::vec2 p) const;
};

}  // namespace engine
