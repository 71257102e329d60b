#include "view/shakeRotate.h"

#include <glm/gtc/quaternion.hpp>

SALVO_CLASS(shakeRotate) {
  c.static_field("rotate", &shakeRotate::rotate);
  c.static_field("rotateFloat", &shakeRotate::rotateFloat);
}

void shakeRotate::on_activate() { initGO = find("_init"); }

void shakeRotate::on_frame() {
  if (!initGO) return;
  glm::quat target = glm::angleAxis(glm::radians(rotate), glm::vec3(0.0f, 0.0f, 1.0f));
  glm::quat world = glm::slerp(object().world_rotation(), target, rotateFloat);
  // The blend is in world space; the object's own rotation is what the parent leaves to it.
  engine::GameObject* parent = object().parent();
  object().rotation = parent ? glm::inverse(parent->world_rotation()) * world : world;
}
