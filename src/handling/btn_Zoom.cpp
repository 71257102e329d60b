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

float btn_Zoom::camera_size(int step, float aspect) {
  bool wide = aspect >= 1.58f;
  switch (step) {
    case 2: return 2.0f;
    case 1: return wide ? 4.0f : 3.3f;
    default: return wide ? 5.0f : 4.2f;
  }
}

// Activation and first frame both show the widest view; the step itself is the gun scene's to
// reset.
void btn_Zoom::on_activate() { show_step(0); }
void btn_Zoom::on_first_frame() { show_step(0); }

void btn_Zoom::klik_zoom() {
  zoom_ratio += 1;
  if (zoom_ratio > 2) zoom_ratio = 0;
  show_step(zoom_ratio);
  if (zoom_ratio != 0) return;
  // Back at the widest view, undo any drag of the gun.
  if (engine::GameObject* holder = find_or_warn("MasterParent")) holder->position = {0.0f, 0.0f, -3.0f};
  if (engine::GameObject* drag = find_or_warn("MasterParent_drag")) drag->set_world_position(shared::main_init::gun_home);
}

void btn_Zoom::show_step(int step) {
  if (engine::Camera* cam = world().main_camera()) cam->orthographic_size = camera_size(step, engine::view_aspect(world()));
  const engine::SpritePtr pictures[] = {Z0, Z1, Z2};
  if (auto* image = object().get<engine::UiImage>()) image->sprite = pictures[step];
}
