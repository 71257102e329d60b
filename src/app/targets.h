#pragma once
// Naming things the way a player points at them: by object name or `@class`, and where on the
// screen that object is.
#include <string_view>

#include <glm/glm.hpp>

#include "engine/world.h"

namespace app {

// An active object by name, or "@class" for the active object that carries that class.
engine::GameObject* resolve_target(engine::World& world, std::string_view name);
// The screen point (origin bottom-left, y up) at the centre of the object's widget or hit area,
// else of its position.
glm::vec2 screen_point_of(engine::World& world, engine::GameObject& obj);
// Shows the gun side of scene "main" and hides its menu side, by the four roots, as a run that
// opens a gun directly needs.
void show_gun_side(engine::World& world);

}  // namespace app
