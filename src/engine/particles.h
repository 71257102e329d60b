#pragma once
// Particle emitters: bounded pools of sprite particles with lifetime, initial velocity with a
// spread, gravity, spin, growth and fade. Simulated in game time.
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/scene.h"

namespace engine {

// In world units and degrees; with `local_space` in the emitter object's own frame instead (draw
// it through ParticleEmitter::in_world).
struct Particle {
  glm::vec2 position{0.0f};
  glm::vec2 velocity{0.0f};
  float age = 0.0f, lifetime = 1.0f;
  float size = 1.0f, angle = 0.0f, spin = 0.0f;
  glm::vec4 color{1.0f};
  float birth_size = 1.0f;  // `size` at age 0; size over life scales from it
};

class ParticleEmitter : public Component {
 public:
  ParticleEmitter();
  SpritePtr sprite;
  int max_particles = 64;           // the pool never grows past this
  float start_size = 0.3f;          // world units, scaled by the object's world scale
  float size_spread = 0.0f;         // +- fraction of start_size
  float end_size_factor = 1.0f;     // size at end of life relative to the start
  float lifetime = 1.0f, lifetime_spread = 0.0f;
  glm::vec2 velocity{0.0f, 0.0f};   // in the object's local axes, units/s
  float velocity_spread = 0.0f;     // random extra speed in any direction
  float angle_spread = 0.0f;        // degrees of random turn applied to `velocity`
  glm::vec2 gravity{0.0f, 0.0f};    // world units/s^2
  float spin = 0.0f, spin_spread = 0.0f;  // degrees per second
  float drag = 0.0f;                // velocity lost per second (fraction)
  glm::vec4 start_color{1.0f}, end_color{1.0f, 1.0f, 1.0f, 0.0f};
  int burst = 1;                    // particles emitted by play()
  float rate = 0.0f;                // particles per second while looping
  bool looping = false, play_on_awake = false;
  bool local_space = false;         // particles move with the object
  int order = 0;                    // sorting order like a sprite renderer
  bool additive = false;

  void play();       // emits `burst` now, and starts the rate if looping
  void stop();       // stops emitting; living particles finish
  void clear();
  void emit(int n);  // n particles at once; at the pool's size the oldest make room
  bool is_playing() const { return emitting_ || !particles_.empty(); }
  int alive() const { return int(particles_.size()); }
  // Transient: the pool changes every frame and on emit; do not keep pointers into it.
  const std::vector<Particle>& particles() const { return particles_; }
  // A particle in world units and degrees, whichever space it lives in.
  Particle in_world(const Particle& p) const;
  void on_create() override;
  void on_activate() override;  // play_on_awake plays each time the object becomes active
  void on_engine_step(float game_dt, float real_dt) override;
  bool changing() const override { return !particles_.empty() || (emitting_ && rate > 0.0f); }

 private:
  Particle make_particle(const glm::mat4& at);
  std::vector<Particle> particles_;
  bool emitting_ = false;
  float carry_ = 0.0f;
};

}  // namespace engine
