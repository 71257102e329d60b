#pragma once
// Draws the rotary gun's barrels travelling round the cluster's own axis in the side view.
//
// The behaviour sits on a holder object that does not turn; every child with a sprite renderer
// is one barrel, in child order, spaced evenly round the ring. Each late frame it reads the
// cluster's angle (`vulcan_cyl::angle`, written by the cluster in its frame step) and puts
// barrel k at phase a = angle + k * 360 / N on an ellipse in the holder's plane: x = skew * sin a,
// y = radius * cos a. sin a is the barrel's depth (1 nearest the viewer): near barrels are drawn
// over far ones (sorting orders `order` .. `order` + N - 1) and far ones are shaded darker.
#include <vector>

#include "engine/behaviour.h"
#include "engine/render.h"

class barrel_ring : public engine::Behaviour {
 public:
  float radius = 0.25f;    // half the ring's height, holder units
  float skew = 0.0f;       // half its width: 0 for a true side view
  float farShade = 0.55f;  // brightness of the farthest barrel (the nearest is 1)
  int order = 0;           // sorting order of the farthest barrel

  void on_first_frame() override;
  void on_late_frame() override;

 private:
  struct Barrel {
    engine::CompRef<engine::SpriteRenderer> sprite;
    glm::vec4 colour;  // as drawn at rest, before shading
  };
  std::vector<Barrel> barrels;
};
