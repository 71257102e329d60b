/*
 * Steps particle emitters through a World at a fixed frame time and checks how many particles
 * live, where they are born and how they change with age. The fixture hangs its emitter on a child
 * of a moved root, so births pass through the parent's transform. Tests set the emitter's fields,
 * call emit or play, run frames and then read particles(). Fields that shape a birth have to be
 * set before emit. The seed test builds its own worlds, because the random generator belongs to
 * the World.
 */
#include "engine/particles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/registry.h"
#include "engine/world.h"

using namespace engine;

namespace {
// One eighth of a second is exact in binary, so ages add up without rounding and a life of 0.5 s
// is exactly four frames.
constexpr float kDt = 0.125f;

// An emitter on a child of a moved root, stepped at a fixed frame time.
class EmitterTest : public ::testing::Test {
 protected:
  EmitterTest() {
    world.time().fixed_dt = kDt;
    rig = world.create("Gun");
    rig->position = {5.0f, 2.0f, 0.0f};
    muzzle = world.create("eff_pucaj", rig);
    em = muzzle->add<ParticleEmitter>();
    // Long enough that particles do not expire in tests about counting or motion. Tests about age
    // set their own value.
    em->lifetime = 10.0f;
    world.run_frames(1);  // the first frame has no length
  }
  void frames(int n) { world.run_frames(n); }

  World world;
  GameObject *rig, *muzzle;
  ParticleEmitter* em;
};

TEST_F(EmitterTest, EmitPlayAndRateCountParticles) {
  em->emit(3);
  EXPECT_EQ(em->alive(), 3);
  em->burst = 4;
  em->play();
  // play() releases the burst at once, without a frame: 3 + 4 = 7.
  EXPECT_EQ(em->alive(), 7);
  em->emit(0);
  em->emit(-2);
  EXPECT_EQ(em->alive(), 7);

  em->clear();
  em->looping = true;
  em->burst = 0;
  em->rate = 12.0f;  // 1.5 a frame: the fraction carries over
  em->play();
  frames(4);
  // 12 * 0.125 = 1.5 births a frame, so four frames give 6. Dropping the fraction each frame would
  // give 4.
  EXPECT_EQ(em->alive(), 6);
  em->stop();
  frames(4);
  EXPECT_EQ(em->alive(), 6);  // stopping ends emission, not the living
  // Still playing although emission has stopped, because particles are alive. It turns false when
  // the last one is gone, as the lifetime test shows.
  EXPECT_TRUE(em->is_playing());
}

TEST_F(EmitterTest, ParticlesLiveTheirLifetime) {
  em->lifetime = 0.5f;
  em->emit(2);
  // Three frames make an age of 0.375 s. The fourth reaches 0.5 s exactly, and a particle is
  // removed when its age equals its lifetime.
  frames(3);
  EXPECT_EQ(em->alive(), 2);
  frames(1);
  EXPECT_EQ(em->alive(), 0);
  EXPECT_FALSE(em->is_playing());

  em->lifetime = 1.0f;
  em->lifetime_spread = 0.5f;
  em->emit(50);
  for (const auto& p : em->particles()) {
    EXPECT_GE(p.lifetime, 0.5f);
    EXPECT_LE(p.lifetime, 1.5f);
  }
  // The longest life is 1.0 + 0.5 = 1.5 s, or 12 frames, with one more as margin.
  frames(13);  // past the longest possible life
  EXPECT_EQ(em->alive(), 0);
}

TEST_F(EmitterTest, FullPoolRecyclesTheOldest) {
  em->max_particles = 5;
  em->emit(4);
  frames(1);
  em->emit(3);
  ASSERT_EQ(em->alive(), 5);
  int fresh = int(std::count_if(em->particles().begin(), em->particles().end(),
                                [](const Particle& p) { return p.age == 0.0f; }));
  // 4 + 3 is two more than the pool holds, so two of the particles that are a frame old make room.
  // The new ones are recognised by their age of 0.
  EXPECT_EQ(fresh, 3);
  em->emit(100);
  EXPECT_EQ(em->alive(), 5);
  EXPECT_LE(em->particles().capacity(), 64u);  // reserved once, never regrown
}

TEST_F(EmitterTest, MotionFollowsVelocityGravitySpinAndLife) {
  em->velocity = {2.0f, 0.0f};
  em->gravity = {0.0f, -4.0f};
  em->spin = 90.0f;
  em->lifetime = 1.0f;
  em->start_size = 0.4f;
  em->end_size_factor = 3.0f;
  em->start_color = {1.0f, 0.5f, 0.0f, 1.0f};
  em->end_color = {1.0f, 0.5f, 0.0f, 0.0f};
  em->emit(1);
  const Particle& born = em->particles()[0];
  EXPECT_EQ(born.position, glm::vec2(5.0f, 2.0f));  // at the emitter's world position
  frames(4);
  const Particle& p = em->particles()[0];
  // Four frames are 0.5 s, half of the lifetime: x is 5 + 2 * 0.5 = 6, and the 90 degrees a second
  // have turned the particle by 45.
  EXPECT_FLOAT_EQ(p.position.x, 6.0f);
  // Velocity is updated before position each frame: y = -g dt^2 (1 + 2 + 3 + 4).
  EXPECT_FLOAT_EQ(p.position.y, 2.0f - 4.0f * kDt * kDt * 10.0f);
  EXPECT_FLOAT_EQ(p.angle, 45.0f);
  EXPECT_FLOAT_EQ(p.color.a, 0.5f);
  // Halfway through life the size factor lies halfway between 1 and 3, so 0.4 becomes 0.8.
  EXPECT_FLOAT_EQ(p.size, 0.4f * 2.0f);
}

TEST_F(EmitterTest, EmitterTransformTurnsAndScalesTheBirth) {
  rig->rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
  rig->scale = {2.0f, 2.0f, 1.0f};
  em->velocity = {1.0f, 0.0f};
  em->start_size = 0.3f;
  em->emit(1);
  const Particle& p = em->particles()[0];
  EXPECT_NEAR(p.velocity.x, 0.0f, 1e-5f);
  // The quarter turn takes (1, 0) to (0, 1) and the scale doubles it to (0, 2). Size is scaled as
  // well, and the angle starts at the emitter's own.
  EXPECT_NEAR(p.velocity.y, 2.0f, 1e-5f);
  EXPECT_NEAR(p.size, 0.6f, 1e-5f);
  EXPECT_NEAR(p.angle, 90.0f, 1e-3f);
}

TEST_F(EmitterTest, LocalSpaceParticlesMoveWithTheObject) {
  em->velocity = {1.0f, 0.0f};
  em->emit(1);
  auto* local = muzzle->add<ParticleEmitter>();
  local->local_space = true;
  local->lifetime = 10.0f;
  local->velocity = {1.0f, 0.0f};
  local->emit(1);
  frames(2);
  rig->position += glm::vec3(10.0f, 0.0f, 0.0f);
  frames(2);
  // Both particles travel 4 * 0.125 = 0.5 from x = 5. The jump of 10 in between reaches just the
  // local one, giving 5.5 and 15.5.
  EXPECT_FLOAT_EQ(em->in_world(em->particles()[0]).position.x, 5.5f);      // left behind
  EXPECT_FLOAT_EQ(local->in_world(local->particles()[0]).position.x, 15.5f);  // carried along
}

TEST(EmitterSeed, SpreadIsRepeatableForASeed) {
  auto run = [](uint64_t seed) {
    World w;
    // Seeded before emit, which draws the random values for each birth. Equal seeds must give the
    // same eight velocities in the same order.
    w.random().seed(seed);
    auto* e = w.create("e")->add<ParticleEmitter>();
    e->velocity = {0.0f, 3.0f};
    e->angle_spread = 30.0f;
    e->velocity_spread = 1.0f;
    e->size_spread = 0.5f;
    e->emit(8);
    std::vector<glm::vec2> v;
    for (const auto& p : e->particles()) {
      // 0.3 is the emitter's default start size, left unset here. The spread is a fraction of it,
      // so 0.5 allows sizes from 0.15 to 0.45.
      EXPECT_LE(std::fabs(p.size / 0.3f - 1.0f), 0.5f + 1e-5f);
      v.push_back(p.velocity);
    }
    return v;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

}  // namespace
