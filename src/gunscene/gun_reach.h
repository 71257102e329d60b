#pragma once
// How far a gun reaches on screen: what it draws now, and what it draws in every resting place of
// its feed (seated, taken out, hanging), so the set-up can keep the whole of it in view before
// the player has touched the feed. World units, y up.
#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

namespace gunscene {

// What `root` and everything active under it draws now; false when it draws nothing.
bool drawn_bounds(const engine::GameObject& root, glm::vec2& lo, glm::vec2& hi);

// What the gun draws in its present pose together with the last pose of every clip its feed (the
// object "clip" and what it carries) plays. The gun is put back exactly as it was.
bool reach_bounds(engine::GameObject& gun, glm::vec2& lo, glm::vec2& hi);

}  // namespace gunscene
