/*
 * Widens a background sprite to the view's width, comparing both in world units at scale 1.
 */
#include "view/ResizeSprite.h"

#include "engine/camera.h"
#include "engine/render.h"

SALVO_CLASS(_ResizeSprite) {
  c.op("Resize", &_ResizeSprite::Resize);
  c.op("screen_resized", &_ResizeSprite::Resize);
}

void _ResizeSprite::Resize() {
  auto* sr = object().get<engine::SpriteRenderer>();
  if (!sr) return;
  object().scale = glm::vec3(1.0f);
  engine::Camera* cam = world().main_camera();
  glm::ivec2 screen = world().screen_size();
  if (!sr->sprite || !cam || screen.y <= 0) return;
  glm::vec2 size = sr->sprite->world_size();
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  float H = 2.0f * cam->orthographic_size;
  float W = H / float(screen.y) * float(screen.x);
  // In a 17.8 by 10 view a 10 by 10 sprite scales by 1.78; in a 5.6 by 10 view it stays at 1.
  if (W / size.x > H / size.y) object().scale = glm::vec3(W / size.x, W / size.x, 1.0f);
}
