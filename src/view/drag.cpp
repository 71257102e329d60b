#include "view/drag.h"

#include <algorithm>

#include "engine/camera.h"

SALVO_CLASS(_drag) { c.static_field("prstDole", &_drag::prstDole); }

namespace {
// Spawned shells and rounds, by the part of their names that marks them (case matters).
constexpr const char* kLeftovers[] = {"_bullet(Clone)", "_shell(Clone)", "ShellAnimHold(Clone)",
                                      "AnimHold_Bullet_Rif(Clone)"};
}  // namespace

void _drag::on_activate() {
  for (engine::GameObject* o : world().all_objects()) {
    if (!o->active()) continue;
    for (const char* mark : kLeftovers)
      if (o->name().find(mark) != std::string::npos) {
        world().destroy(o);
        break;
      }
  }
}

void _drag::on_first_frame() { prstDole = false; }

void _drag::on_press() {
  engine::Camera* cam = world().main_camera();
  if (!cam) return;
  glm::vec3 at = object().world_position();
  screenPoint = glm::vec3(cam->world_to_screen(at), at.z);
  offset = at - finger_world_point();
  prstDole = true;
}

void _drag::on_drag() {
  // At the widest view the gun stays put, but the finger on it still holds the trigger off.
  if (shared::btn_Zoom::zoom_ratio == 0) return;
  object().set_world_position(kept_on_screen(finger_world_point() + offset));
}

void _drag::on_release() { prstDole = false; }

glm::vec3 _drag::finger_world_point() const {
  engine::Camera* cam = world().main_camera();
  glm::vec3 p = cam ? cam->screen_to_world(input().pointer()) : glm::vec3(0.0f);
  p.z = screenPoint.z;
  return p;
}

// The drag frame's centre (where the gun's middle sits) may not leave the visible area, so a
// finger that runs off the edge never loses the gun.
glm::vec3 _drag::kept_on_screen(glm::vec3 p) const {
  engine::Camera* cam = world().main_camera();
  if (!cam) return p;
  glm::vec3 c = cam->object().world_position();
  float h = cam->orthographic_size, w = h * cam->aspect();
  p.x = std::clamp(p.x, c.x - w, c.x + w);
  p.y = std::clamp(p.y, c.y - h, c.y + h);
  return p;
}
