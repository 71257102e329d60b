/*
 * Simulates a bounded pool of 2D particles. play() emits the burst and, when looping, lets
 * on_engine_step() add more at the set rate; both go through emit(), which builds each particle
 * with make_particle(). Every step ages and removes particles before moving the rest and emitting
 * new ones. With local_space, particles are stored in the emitter's own units and in_world()
 * converts them on request; otherwise the emitter's transform is applied once, at birth.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "engine/world.h"

namespace engine {
namespace {
constexpr int kReserveLimit = 4096;  // a pool bigger than this grows on demand instead

// The two columns are where the x and y axes land, so translation is dropped.
glm::mat2 linear_part(const glm::mat4& m) { return glm::mat2(glm::vec2(m[0]), glm::vec2(m[1])); }

// The size factor of a 2D transform: the geometric mean of its axis scales, mirroring ignored.
float scale_of(const glm::mat2& m) { return std::sqrt(std::fabs(glm::determinant(m))); }

float angle_of(const glm::mat2& m) { return glm::degrees(std::atan2(m[0].y, m[0].x)); }

glm::vec2 turned(glm::vec2 v, float degrees) {
  float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

size_t oldest(const std::vector<Particle>& ps) {
  // The list must not be empty, or the index returned would be past its end; on equal ages the
  // first one wins.
  return size_t(std::max_element(ps.begin(), ps.end(), [](const Particle& a, const Particle& b) {
                  return a.age < b.age;
                }) - ps.begin());
}
}  // namespace

ParticleEmitter::ParticleEmitter() { engine_step_ = true; }

void ParticleEmitter::on_create() { particles_.reserve(size_t(std::clamp(max_particles, 0, kReserveLimit))); }

void ParticleEmitter::on_activate() {
  if (play_on_awake) play();
}

void ParticleEmitter::play() {
  // Without looping, the burst is all that play() emits, whatever the rate.
  emitting_ = looping;
  carry_ = 0.0f;
  emit(burst);
}

// Live particles carry on until their lifetime ends; clear() removes them at once.
void ParticleEmitter::stop() { emitting_ = false; }

void ParticleEmitter::clear() { particles_.clear(); }

Particle ParticleEmitter::make_particle(const glm::mat4& at) {
  Random& rnd = world().random();
  const glm::mat2 lin = linear_part(at);
  glm::vec2 v = turned(velocity, rnd.range(-angle_spread, angle_spread));
  // This adds a push of random strength in a random direction, on top of the spread around the
  // main direction.
  if (velocity_spread > 0.0f) v += turned({rnd.range(0.0f, velocity_spread), 0.0f}, rnd.range(0.0f, 360.0f));

  Particle p;
  // The floor keeps the later division of age by lifetime away from zero when the spread exceeds
  // the lifetime.
  p.lifetime = std::max(0.001f, lifetime + rnd.range(-lifetime_spread, lifetime_spread));
  p.birth_size = std::max(0.0f, start_size * (1.0f + rnd.range(-size_spread, size_spread)));
  p.spin = spin + rnd.range(-spin_spread, spin_spread);
  p.color = start_color;
  if (local_space) {
    p.velocity = v;
  } else {
    // Position, direction and scale are fixed here, so a later move of the emitter does not drag
    // the particle along.
    p.position = glm::vec2(at[3]);
    p.velocity = lin * v;
    p.birth_size *= scale_of(lin);
    p.angle = angle_of(lin);
  }
  p.size = p.birth_size;
  return p;
}

void ParticleEmitter::emit(int n) {
  // Refusing a limit of zero also ensures that the pool has an entry to recycle when it is full.
  if (n <= 0 || max_particles <= 0) return;
  const glm::mat4 at = object().world_matrix();
  for (int i = 0; i < n; ++i) {
    Particle p = make_particle(at);
    if (int(particles_.size()) < max_particles) particles_.push_back(p);
    else particles_[oldest(particles_)] = p;  // recycle: the pool never grows past its size
  }
}

Particle ParticleEmitter::in_world(const Particle& p) const {
  if (!local_space) return p;
  const glm::mat4 at = object().world_matrix();
  const glm::mat2 lin = linear_part(at);
  Particle w = p;
  w.position = glm::vec2(at * glm::vec4(p.position, 0.0f, 1.0f));
  w.velocity = lin * p.velocity;
  w.size = p.size * scale_of(lin);
  w.birth_size = p.birth_size * scale_of(lin);
  w.angle = p.angle + angle_of(lin);
  return w;
}

void ParticleEmitter::on_engine_step(float dt, float) {
  for (Particle& p : particles_) p.age += dt;
  // Expired particles go first, so the trimming below, needed when max_particles has been lowered,
  // drops live ones only if there are still too many.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  while (int(particles_.size()) > std::max(0, max_particles)) particles_.erase(particles_.begin() + long(oldest(particles_)));

  glm::vec2 g = gravity;
  if (local_space && gravity != glm::vec2(0.0f)) {  // gravity pulls in world axes
    glm::mat2 lin = linear_part(object().world_matrix());
    // The inverse cancels the transform that in_world() applies later: for an emitter turned by 90
    // degrees, gravity (0, -1) becomes (-1, 0) locally. A scale collapsed to zero has no inverse,
    // so gravity is left out.
    g = std::fabs(glm::determinant(lin)) > 1e-12f ? glm::inverse(lin) * gravity : glm::vec2(0.0f);
  }
  // Drag 0.5 over a 0.1 s step keeps 0.95 of the speed; the clamp stops a long step from reversing
  // the motion.
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  for (Particle& p : particles_) {
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // Colour is recomputed from age, so changed emitter colours also reach live particles, while
    // size grows from birth_size to keep its random share.
    p.color = glm::mix(start_color, end_color, life);
    p.size = p.birth_size * glm::mix(1.0f, end_size_factor, life);
  }

  if (emitting_ && rate > 0.0f) {
    // The fraction carries over between steps: rate 10 at 0.016 s adds 0.16 each time, so the
    // seventh step reaches 1.12, emits one and keeps 0.12.
    carry_ += rate * dt;
    int n = int(carry_);
    carry_ -= float(n);
    emit(n);
  }
}

SALVO_CLASS(ParticleEmitter) {
  c.field("sprite", &ParticleEmitter::sprite);
  c.field("max_particles", &ParticleEmitter::max_particles);
  c.field("start_size", &ParticleEmitter::start_size);
  c.field("size_spread", &ParticleEmitter::size_spread);
  c.field("end_size_factor", &ParticleEmitter::end_size_factor);
  c.field("lifetime", &ParticleEmitter::lifetime);
  c.field("lifetime_spread", &ParticleEmitter::lifetime_spread);
  c.field("velocity", &ParticleEmitter::velocity);
  c.field("velocity_spread", &ParticleEmitter::velocity_spread);
  c.field("angle_spread", &ParticleEmitter::angle_spread);
  c.field("gravity", &ParticleEmitter::gravity);
  c.field("spin", &ParticleEmitter::spin);
  c.field("spin_spread", &ParticleEmitter::spin_spread);
  c.field("drag", &ParticleEmitter::drag);
  c.field("start_color", &ParticleEmitter::start_color);
  c.field("end_color", &ParticleEmitter::end_color);
  c.field("burst", &ParticleEmitter::burst);
  c.field("rate", &ParticleEmitter::rate);
  c.field("looping", &ParticleEmitter::looping);
  c.field("play_on_awake", &ParticleEmitter::play_on_awake);
  c.field("local_space", &ParticleEmitter::local_space);
  c.field("order", &ParticleEmitter::order);
  c.field("additive", &ParticleEmitter::additive);
  // These register methods rather than fields; emit is the one that takes an argument, the number
  // of particles.
  c.op("play", &ParticleEmitter::play);
  c.op("stop", &ParticleEmitter::stop);
  c.op("clear", &ParticleEmitter::clear);
  c.op("emit", &ParticleEmitter::emit);
}

}  // namespace engine
