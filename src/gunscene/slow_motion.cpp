/*
 * Walks the world's sound sources and sets their pitch when the speed has changed.
 */
#include "gunscene/slow_motion.h"

#include <algorithm>

#include "engine/audio.h"

namespace gunscene {

void SlowMotionPitch::follow(engine::World& world) {
  float speed = world.time().speed;
  if (speed == applied_speed_) return;
  applied_speed_ = speed;
  // Speed 0.2 gives pitch 0.5, speed 0.8 gives 0.8.
  float pitch = std::max(speed, 0.5f);
  for (engine::GameObject* o : world.all_objects())
    for (auto* src : o->get_all<engine::SoundSource>()) src->set_pitch(pitch);
}

}  // namespace gunscene
