#pragma once
// Draws the rotary gun's barrels travelling round the cluster's own axis in the side view.
//
// The behaviour sits on a holder object that does not turn; every child with a sprite renderer
// is one barrel, in child order, spaced evenly round the ring. Each late frame it reads the
// cluster's angle (`vulcan_cyl::angle`, written by the cluster in its frame step) and puts
// barrel k at phase a = restAngle + turn + k * 360 / N on an ellipse in the holder's plane:
// x = skew * sin a, y = radius * cos a. sin a is the barrel's depth (1 nearest the viewer): near
// barrels are drawn over far ones (sorting orders `order`, `order` + `orderStep`, ... nearest
// last) and far ones are shaded darker. The turn is the cluster's angle, or, with `perBarrel`
// set, that angle scaled so each `perBarrel` degrees of the cluster bring the next barrel round:
// a cluster that steps by a seventh of a turn then still shows one barrel per step with six.
#include <vector>

#include "engine/behaviour.h"
#include "engine/render.h"

class barrel_ring : public engine::Behaviour {
 public:
  float radius = 0.25f;    // half the ring's height, holder units
  float skew = 0.0f;       // half its width: 0 for a true side view
  float farShade = 0.55f;  // brightness of the farthest barrel (the nearest is 1)
  int order = 0;           // sorting order of the farthest barrel
  int orderStep = 1;       // sorting orders between one barrel and the next nearer one
  float restAngle = 0.0f;  // phase of barrel 1 with the cluster at 0 degrees
  float perBarrel = 0.0f;  // cluster degrees per barrel spacing; 0 draws the angle as it is

  void on_first_frame() override;
  void on_late_frame() override;

 private:
  struct Barrel {
    engine::CompRef<engine::SpriteRenderer> sprite;
    glm::vec4 colour;  // as drawn at rest, before shading
  };
  std::vector<Barrel> barrels;
};
