/*
 * Places, shades and sorts the rotary gun's barrels each late frame from the shared cluster angle.
 * The first frame collects the child sprites with their resting colours; later passes shade from
 * those stored colours, so the darkening does not build up.
 */
#include "view/barrel_ring.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <glm/gtc/constants.hpp>

#include "shared/state.h"

SALVO_CLASS(barrel_ring) {
  c.field("radius", &barrel_ring::radius);
  c.field("skew", &barrel_ring::skew);
  c.field("farShade", &barrel_ring::farShade);
  c.field("order", &barrel_ring::order);
}

void barrel_ring::on_first_frame() {
  barrels.clear();
  for (engine::GameObject* child : object().children())
    if (auto* r = child->get<engine::SpriteRenderer>()) barrels.push_back({r, r->color});
}

void barrel_ring::on_late_frame() {
  const size_t n = barrels.size();
  if (n == 0) return;
  std::vector<float> depth(n);
  for (size_t k = 0; k < n; ++k) {
    float a = glm::radians(shared::vulcan_cyl::angle) + glm::two_pi<float>() * float(k) / float(n);
    depth[k] = std::sin(a);
    engine::SpriteRenderer* r = barrels[k].sprite.get();
    // A barrel whose sprite is gone still counts in n, so the others keep their places.
    if (!r) continue;
    engine::GameObject& o = r->object();
    o.position.x = skew * depth[k];
    o.position.y = radius * std::cos(a);
    // Depth -1 to 1 maps to farShade to 1: with farShade 0.55, depth 0 gives 0.55 + 0.45 * 0.5 =
    // 0.775.
    float light = farShade + (1.0f - farShade) * (depth[k] + 1.0f) * 0.5f;
    r->color = glm::vec4(glm::vec3(barrels[k].colour) * light, barrels[k].colour.a);
  }
  // Farthest first: each nearer barrel draws over the ones behind it.
  std::vector<size_t> by_depth(n);
  std::iota(by_depth.begin(), by_depth.end(), size_t(0));
  std::stable_sort(by_depth.begin(), by_depth.end(), [&](size_t a, size_t b) { return depth[a] < depth[b]; });
  for (size_t rank = 0; rank < n; ++rank)
    if (auto* r = barrels[by_depth[rank]].sprite.get()) r->order = order + int(rank);
}
