/*
 * Finds an active object by name or class and works out the screen point at which to aim a pointer
 * for it; a separate helper switches the scene's root objects.
 */
#include "app/targets.h"

#include "engine/camera.h"

namespace app {

engine::GameObject* resolve_target(engine::World& world, std::string_view name) {
  // Of several carriers the first one listed wins. A lone "@" is looked up as a plain name.
  if (name.size() > 1 && name.front() == '@') {
    auto found = world.components_of(name.substr(1));
    return found.empty() ? nullptr : &found.front()->object();
  }
  return world.find(name);
}

glm::vec2 screen_point_of(engine::World& world, engine::GameObject& obj) {
  if (auto* r = obj.get<engine::UiRect>()) {
    glm::vec2 lo, hi;
    r->screen_rect(lo, hi);
    return (lo + hi) * 0.5f;
  }
  glm::vec3 p = obj.world_position();
  if (auto* h = obj.get<engine::HitArea>()) p = h->world_center();
  engine::Camera* cam = world.main_camera();
  // Without a main camera the middle of the screen stands in: 800x600 gives (400, 300).
  return cam ? cam->world_to_screen(p) : glm::vec2(world.screen_size()) * 0.5f;
}

void show_gun_side(engine::World& world) {
  for (engine::GameObject* root : world.roots()) {
    const std::string& n = root->name();
    if (n == "InitMain" || n == "InitMenuMain") root->set_active(true);
    if (n == "Init1" || n == "InitMenu") root->set_active(false);
  }
}

}  // namespace app
