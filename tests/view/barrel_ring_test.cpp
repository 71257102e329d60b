// The rotary gun's barrels drawn going round the cluster's axis.
#include "view/barrel_ring.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../support/gun_fixture.h"
#include "shared/state.h"

namespace {

// Turns a barrel cluster through the shared cylinder angle and checks where each barrel sits, its
// draw order and its shade. SetUp() builds seven barrels under a holder with the ring attached;
// at() writes the angle and runs one frame, after which the results can be read. The angle is
// static state, so the tests set it before they measure.
class BarrelRingTest : public bench::Bench {
 protected:
  void SetUp() override {
    Bench::SetUp();
    holder = w.create("barrels");
    for (int k = 0; k < 7; ++k) barrels.push_back(w.create("barrel_" + std::to_string(k + 1), holder)->add<engine::SpriteRenderer>());
    attach<barrel_ring>(holder, [](barrel_ring& r) { r.radius = 0.3f, r.skew = 0.1f, r.farShade = 0.5f, r.order = 10; });
  }
  void at(float degrees) {
    shared::vulcan_cyl::angle = degrees;
    frames(1);
  }
  engine::GameObject* holder;
  std::vector<engine::SpriteRenderer*> barrels;
};

TEST_F(BarrelRingTest, BarrelsSitEvenlyOnTheEllipseAndTravelWithTheAngle) {
  at(0.0f);
  for (int k = 0; k < 7; ++k) {
    // Barrel 0 is at the top at angle 0 and the others follow 51.43 degrees apart. Height follows
    // the cosine with radius 0.3, the sideways offset the sine with skew 0.1.
    float a = glm::radians(360.0f * float(k) / 7.0f);
    glm::vec3 p = barrels[k]->object().position;
    EXPECT_NEAR(p.y, 0.3f * std::cos(a), 1e-5f) << k;
    EXPECT_NEAR(p.x, 0.1f * std::sin(a), 1e-5f) << k;
  }
  at(360.0f / 7.0f);
  EXPECT_NEAR(barrels[0]->object().position.y, 0.3f * std::cos(glm::radians(360.0f / 7.0f)), 1e-5f);
  EXPECT_NEAR(barrels[6]->object().position.y, 0.3f, 1e-5f) << "one step on, the last barrel is at the top";
}

TEST_F(BarrelRingTest, NearBarrelsDrawOverFarOnesAndFarOnesAreDarker) {
  for (float angle : {0.0f, 37.0f, 200.0f, 359.94f}) {
    at(angle);
    std::vector<int> orders;
    for (int k = 0; k < 7; ++k) orders.push_back(barrels[k]->order);
    std::vector<int> sorted = orders;
    std::sort(sorted.begin(), sorted.end());
    // The orders are distinct and run without gaps from the ring's base order.
    EXPECT_EQ(sorted, (std::vector<int>{10, 11, 12, 13, 14, 15, 16})) << angle;
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 7; ++j) {
        float di = std::sin(glm::radians(angle + 360.0f * float(i) / 7.0f));
        float dj = std::sin(glm::radians(angle + 360.0f * float(j) / 7.0f));
        // The sine of a barrel's angle is its nearness. Pairs closer than 1e-4 have no clear order
        // and are skipped.
        if (di > dj + 1e-4f) {
          EXPECT_GT(barrels[i]->order, barrels[j]->order) << angle << ": barrel " << i << " is nearer than " << j;
          EXPECT_GT(barrels[i]->color.r, barrels[j]->color.r);
        }
      }
  }
  at(90.0f);
  EXPECT_FLOAT_EQ(barrels[0]->color.r, 1.0f) << "the nearest is drawn as it is";
  EXPECT_FLOAT_EQ(barrels[0]->color.a, 1.0f);
}

// Six barrels on a cluster that steps by 51.42 degrees: each step brings the next barrel round,
// so at rest the ring always shows the same picture, one barrel on.
TEST_F(BarrelRingTest, SixBarrelsAdvanceOneBarrelPerStepWithSpacedOrders) {
  engine::GameObject* six = w.create("six");
  std::vector<engine::SpriteRenderer*> ring;
  for (int k = 0; k < 6; ++k) ring.push_back(w.create("spun_" + std::to_string(k + 1), six)->add<engine::SpriteRenderer>());
  attach<barrel_ring>(six, [](barrel_ring& r) { r.radius = 0.3f, r.order = -12, r.orderStep = 2, r.perBarrel = 51.42f; });
  for (int step : {0, 1, 3, 7}) {
    at(std::fmod(51.42f * float(step), 360.0f));
    for (int k = 0; k < 6; ++k) {
      // The barrels stand 60 degrees apart, yet 51.42 degrees of the cluster count as one barrel.
      // Step 7 sets 359.94 degrees, which turns the ring by 420, the same picture as 60.
      float a = glm::radians(60.0f * float(step + k));
      EXPECT_NEAR(ring[k]->object().position.y, 0.3f * std::cos(a), 2e-3f) << "step " << step << ", barrel " << k;
    }
    std::vector<int> orders;
    for (auto* r : ring) orders.push_back(r->order);
    std::sort(orders.begin(), orders.end());
    // An order step of 2 leaves a free order between neighbouring barrels.
    EXPECT_EQ(orders, (std::vector<int>{-12, -10, -8, -6, -4, -2})) << step;
  }
}

}  // namespace
