#include "handling/btn_Zoom.h"

#include "engine/camera.h"
#include "engine/ui.h"

SALVO_CLASS(btn_Zoom) {
  c.field("Z0", &btn_Zoom::Z0);
  c.field("Z1", &btn_Zoom::Z1);
  c.field("Z2", &btn_Zoom::Z2);
  c.static_field("zoom_ratio", &btn_Zoom::zoom_ratio);
  c.op("klik_zoom", &btn_Zoom::klik_zoom);
}

namespace {
constexpr float kWideAspect = 1.58f;  // wide screens from here on

engine::Camera* main_camera(engine::World& w) {
  engine::GameObject* o = w.find("Main Camera");
  return o ? o->get<engine::Camera>() : nullptr;
}
}  // namespace

void btn_Zoom::widest() {
  if (engine::Camera* cam = main_camera(world())) cam->orthographic_size = cam->aspect() >= kWideAspect ? 5.0f : 4.2f;
  show(Z0);
}

void btn_Zoom::show(const engine::SpritePtr& picture) {
  if (auto* img = object().get<engine::UiImage>()) img->sprite = picture;
}

void btn_Zoom::klik_zoom() {
  zoom_ratio += 1;
  if (zoom_ratio > 2) zoom_ratio = 0;
  engine::Camera* cam = main_camera(world());
  bool wide = cam && cam->aspect() >= kWideAspect;
  if (zoom_ratio == 2) {
    if (cam) cam->orthographic_size = 2.0f;
    show(Z2);
  } else if (zoom_ratio == 1) {
    if (cam) cam->orthographic_size = wide ? 4.0f : 3.3f;
    show(Z1);
  } else {
    widest();
    // Back at the widest view a dragged gun returns to its place.
    if (engine::GameObject* holder = find("MasterParent")) holder->position = {0.0f, 0.0f, -3.0f};
    if (engine::GameObject* drag = find("MasterParent_drag")) drag->set_world_position({0.0f, 0.0f, 1.0f});
  }
}
