/*
 * Flips the stock on each release and, where `m203` is set, walks the camera's orthographic size
 * toward a target. The release and resize handlers only set `targetOrtho`; on_late_frame alone
 * writes the camera, so folding again halfway just turns the easing round. `drska` is shared at
 * class level, which is why the first frame resets it.
 */
#include "handling/gunstock.h"

#include <algorithm>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"

using engine::part_of;

SALVO_CLASS(gunstock) {
  c.field("m203", &gunstock::m203);
  c.field("cock", &gunstock::cock);
  c.field("zoomSpeed", &gunstock::zoomSpeed);
  c.field("smoothSpeed", &gunstock::smoothSpeed);
  c.field("minOrtho", &gunstock::minOrtho);
  c.field("maxOrtho", &gunstock::maxOrtho);
  c.static_field("drska", &gunstock::drska);
  c.op("screen_resized", &gunstock::follow_screen);
}

void gunstock::on_first_frame() {
  drska = false;
  if (engine::Camera* cam = world().main_camera()) targetOrtho = cam->orthographic_size;
  targetOrtho1 = 3.7f;
  targetOrtho2 = 5.0f;
}

void gunstock::follow_screen() {
  if (drska) return;
  if (engine::Camera* cam = world().main_camera()) targetOrtho = cam->orthographic_size;
}

void gunstock::on_release() {
  engine::GameObject* stock = find_or_warn("Drska_Levo");
  auto* anim = part_of<engine::AnimationPlayer>(stock);
  // Flipped before anything else, so the clip's start, its speed and the zoom target all read the
  // new state; it flips even when no animation player is found.
  drska = !drska;
  if (anim) {
    // Unfolding plays the clip forward; folding plays it back from its end.
    anim->set_normalized_time("Gunstock", drska ? 0.0f : 1.0f);
    anim->set_speed("Gunstock", drska ? 1.0f : -1.0f);
    anim->cross_fade("Gunstock");
  }
  if (m203) targetOrtho = drska ? targetOrtho1 : targetOrtho2;
  if (auto* aud = part_of<engine::SoundSource>(stock)) aud->play_once(cock);
}

// The zoom button's own sizes 2 and 4 are left alone; any other size eases to the stock's target.
void gunstock::on_late_frame() {
  engine::Camera* cam = world().main_camera();
  if (!m203 || !cam || cam->orthographic_size == 2.0f || cam->orthographic_size == 4.0f) return;
  targetOrtho = std::clamp(targetOrtho - input().axis("Mouse ScrollWheel") * zoomSpeed, minOrtho, maxOrtho);
  float step = smoothSpeed * time().delta;
  float size = cam->orthographic_size;
  // Capping at the target prevents overshoot: at the default 5 per second a 0.02 s frame moves
  // 0.1, so 5.0 to 3.7 takes about 0.26 s.
  cam->orthographic_size = size < targetOrtho ? std::min(size + step, targetOrtho) : std::max(size - step, targetOrtho);
}
