#include "view/mirror.h"

#include <glm/gtc/matrix_transform.hpp>

SALVO_CLASS(mirror) { c.static_field("mirorBool", &mirror::mirorBool); }

void mirror::on_first_frame() {
  camera = object().get<engine::Camera>();
  mir = 1;
}

void mirror::on_pre_cull() {
  mir = mirorBool ? -1 : 1;
  if (!camera) return;
  // From the camera's own settings each frame, so the zoom's size always takes effect.
  camera->reset_world_to_camera();
  camera->reset_projection();
  camera->set_projection(camera->projection() * glm::scale(glm::mat4(1.0f), glm::vec3(float(mir), 1.0f, 1.0f)));
}

// Mirrored triangles wind the other way; the culling switch keeps them facing the camera.
void mirror::on_pre_render() {
  if (camera) camera->invert_culling = true;
}

void mirror::on_post_render() {
  if (camera) camera->invert_culling = false;
}
