#include "view/swipe.h"

#include <cmath>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/registry.h"

namespace {
glm::vec3 flat(glm::vec2 p) { return {p.x, 0.0f, p.y}; }
}  // namespace

// Each step reads touch 0 afresh. The length is set only when the finger was still moving in
// the frame before it lifted: a touch that rested before lifting leaves it at 0, a tap.
void _swipe::on_frame() {
  const auto& touches = input().touches();
  if (touches.empty()) return;
  const engine::Touch& t = touches.front();
  switch (t.phase) {
    case engine::TouchPhase::began:
      engine::log_debug("TouchPhase.Began");
      final = glm::vec3(0.0f);
      length = 0.0f;
      SW = false;
      startpos = flat(t.position);
      break;
    case engine::TouchPhase::moved: SW = true; break;
    case engine::TouchPhase::canceled:
    case engine::TouchPhase::stationary: SW = false; break;
    case engine::TouchPhase::ended:
      engine::log_debug("TouchPhase.Ended");
      if (!SW) break;
      endpos = flat(t.position);
      final = endpos - startpos;
      length = glm::length(final);
      if (startpos.x > endpos.x) length = -length;
      break;
  }
}

void swipe_detection::on_frame() {
  const auto& touches = input().touches();
  if (touches.empty()) return;
  const engine::Touch& t = touches.front();
  if (t.phase == engine::TouchPhase::began) startPos = t.position;
  if (t.phase != engine::TouchPhase::ended) return;
  glm::vec2 d = t.position - startPos;
  if (std::abs(d.y) > minSwipeDistY) engine::log_debug(d.y > 0.0f ? "up swipe" : "down swipe");
  if (std::abs(d.x) > minSwipeDistX) engine::log_debug(d.x > 0.0f ? "MoveRight" : "MoveLeft");
}

SALVO_CLASS(_swipe) { c.static_field("length", &_swipe::length); }

SALVO_CLASS(swipe_detection) {
  c.field("minSwipeDistX", &swipe_detection::minSwipeDistX);
  c.field("minSwipeDistY", &swipe_detection::minSwipeDistY);
}
