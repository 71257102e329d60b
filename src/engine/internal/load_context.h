#pragma once
// What the loader knows while it builds one file's tree.
#include <functional>
#include <string>
#include <vector>

#include "engine/assets.h"

namespace engine {

class GameObject;
class World;

struct LoadContext {
  LoadContext(World& w, Assets& a, std::string f, GameObject* r = nullptr)
      : world(w), assets(a), file(std::move(f)), root(r) {}
  World& world;
  Assets& assets;
  std::string file;           // for error texts
  GameObject* root = nullptr;  // references are paths from here ("." is the root itself)
  std::vector<GameObject*> scene_roots;  // for scenes: the first path part names a root object
  std::string object;  // the object being filled, for error texts
  int errors = 0;
  // Template paths being built around this file, outermost first: including one again is a cycle.
  std::vector<std::string> includes;
  std::string fallback_name;  // the name of a root node that names none (its template's name)
  // Run after the tree exists; each returns false with a message when a reference is missing.
  std::vector<std::function<bool(std::string& error)>> fixups;

  GameObject* resolve(const std::string& path) const;
};

}  // namespace engine
