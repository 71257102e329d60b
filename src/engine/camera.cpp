/*
 * Turns component settings into matrices, screen positions and hit tests. A camera multiplies its
 * projection by its view, each either a matrix set from outside or one built from the component,
 * and both screen conversions go through that product. HitArea tests a point in an object's local
 * frame. UiRect works out its rect from its nearest ancestor's on each call; nothing is cached, so
 * a moved parent or a resized screen counts at once.
 */
#include "engine/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

SALVO_CLASS(Camera) {
  c.field("orthographic_size", &Camera::orthographic_size);
  c.field("background", &Camera::background);
}
SALVO_CLASS(HitArea) {
  c.field("size", &HitArea::size);
  c.field("offset", &HitArea::offset);
  c.field("behind", &HitArea::behind);
  c.field("follows", &HitArea::follows);
}
SALVO_CLASS(UiRect) {
  c.field("anchor_min", &UiRect::anchor_min);
  c.field("anchor_max", &UiRect::anchor_max);
  c.field("anchored_position", &UiRect::anchored_position);
  c.field("size", &UiRect::size);
  c.field("pivot", &UiRect::pivot);
  c.field("takes_pointer", &UiRect::takes_pointer);
  c.field("order", &UiRect::order);
  c.field("narrow_anchor_min", &UiRect::narrow_anchor_min);
  c.field("narrow_anchor_max", &UiRect::narrow_anchor_max);
  c.field("narrow_position", &UiRect::narrow_position);
  c.field("narrow_size", &UiRect::narrow_size);
  c.field("narrow_pivot", &UiRect::narrow_pivot);
}

glm::ivec2 Camera::pixel_size() const { return world().screen_size(); }

float Camera::aspect() const {
  glm::ivec2 s = pixel_size();
  // A screen of zero height gives 1, which keeps the division and the projection's width finite.
  return s.y > 0 ? float(s.x) / float(s.y) : 1.0f;
}

glm::mat4 Camera::default_projection() const {
  // A size of 5 on a 1280x720 screen gives h = 5 and w of about 8.89, a view of 17.8 by 10 units.
  float h = orthographic_size, w = orthographic_size * aspect();
  return glm::ortho(-w, w, -h, h, near_clip, far_clip);
}

glm::mat4 Camera::projection() const { return projection_ ? *projection_ : default_projection(); }

glm::mat4 Camera::world_to_camera() const {
  if (view_) return *view_;
  // The camera's placement without its scale: scaling a camera object does not zoom.
  const GameObject& o = object();
  glm::mat4 placement = glm::translate(glm::mat4(1.0f), o.world_position()) * glm::mat4_cast(o.world_rotation());
  return glm::inverse(placement);
}

glm::vec2 Camera::world_to_screen(glm::vec3 p) const {
  glm::vec4 clip = view_projection() * glm::vec4(p, 1.0f);
  // The orthographic projection leaves w at 1; the division matters for a replacement with
  // perspective.
  glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return (ndc * 0.5f + 0.5f) * glm::vec2(pixel_size());
}

glm::vec3 Camera::screen_to_world(glm::vec2 s) const {
  glm::vec2 ndc = s / glm::vec2(pixel_size()) * 2.0f - 1.0f;
  glm::vec4 w = glm::inverse(view_projection()) * glm::vec4(ndc, 0.0f, 1.0f);
  glm::vec3 p = glm::vec3(w) / w.w;
  p.z = 0.0f;
  return p;
}

float view_aspect(const World& w) {
  if (Camera* cam = w.main_camera()) return cam->aspect();
  glm::ivec2 s = w.screen_size();
  return s.y > 0 ? float(s.x) / float(s.y) : 1.0f;
}

const GameObject& HitArea::shape_object() const {
  if (follows.empty()) return object();
  const GameObject* child = object().find_child(follows);
  return child ? *child : object();
}

glm::vec3 HitArea::world_center() const { return glm::vec3(shape_object().world_matrix() * glm::vec4(offset, 0.0f, 1.0f)); }

bool HitArea::contains_world(glm::vec2 wp) const {
  // Taking the point into the local frame makes the object's rotation and scale apply: size 1 on
  // an object scaled by 2 covers 2 world units.
  glm::vec4 local = glm::inverse(shape_object().world_matrix()) * glm::vec4(wp, 0.0f, 1.0f);
  glm::vec2 d = glm::vec2(local) - offset;
  return std::abs(d.x) <= size.x * 0.5f && std::abs(d.y) <= size.y * 0.5f;
}

void UiRect::screen_rect(glm::vec2& lo, glm::vec2& hi) const {
  glm::vec2 plo{0.0f}, phi = glm::vec2(world().screen_size());
  for (GameObject* p = object().parent(); p; p = p->parent()) {
    if (auto* r = p->get<UiRect>()) {
      r->screen_rect(plo, phi);
      // Only the nearest ancestor with a rect counts, since its own call has already taken in
      // those above it.
      break;
    }
  }
  float k = world().ui_scale();
  glm::vec2 amin = used_anchor_min(), amax = used_anchor_max(), piv = used_pivot();
  glm::vec2 alo = plo + (phi - plo) * amin;
  glm::vec2 ahi = plo + (phi - plo) * amax;
  // Anchors are fractions of the parent and need no scale; sizes are reference pixels and do.
  // Anchors 0 to 1 in a 1280-pixel parent with size -20 and k = 1 give 1260.
  glm::vec2 span = (ahi - alo) + used_size() * k;
  // The least size must be applied before the corner is placed, so that the growth spreads about
  // the pivot.
  if (float least = takes_pointer ? world().min_touch() : 0.0f; least > 0.0f)
    for (int axis = 0; axis < 2; ++axis)
      if (amin[axis] == amax[axis]) span[axis] = std::max(span[axis], least);
  glm::vec2 pivot_at = alo + (ahi - alo) * piv + used_position() * k;
  lo = pivot_at - span * piv;
  hi = lo + span;
}

namespace {
glm::vec2 narrow_or(const World& w, glm::vec2 narrow, glm::vec2 wide) {
  if (!w.narrow()) return wide;
  // Each axis falls back on its own, so a narrow value may replace x and keep y.
  return {std::isnan(narrow.x) ? wide.x : narrow.x, std::isnan(narrow.y) ? wide.y : narrow.y};
}
}  // namespace

glm::vec2 UiRect::used_anchor_min() const { return narrow_or(world(), narrow_anchor_min, anchor_min); }
glm::vec2 UiRect::used_anchor_max() const { return narrow_or(world(), narrow_anchor_max, anchor_max); }
glm::vec2 UiRect::used_position() const { return narrow_or(world(), narrow_position, anchored_position); }
glm::vec2 UiRect::used_size() const { return narrow_or(world(), narrow_size, size); }
glm::vec2 UiRect::used_pivot() const { return narrow_or(world(), narrow_pivot, pivot); }

bool UiRect::contains_screen(glm::vec2 p) const {
  glm::vec2 lo, hi;
  screen_rect(lo, hi);
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

}  // namespace engine
