#pragma once
// Templates and scenes as stored: JSON object trees.
//
//   { "name": "MG4", "active": true, "tag": "", "position": [x, y, z], "rotation": degrees | [x,y,z,w],
//     "scale": [x, y, z], "keep": false,
//     "components": [ { "class": "SpriteRenderer", "sprite": "guns/MG4/body" }, ... ],
//     "children": [ ... ],
//     "template": "Prefab/Other" }        // (optional) this node is an instance of another template
// A scene file is { "objects": [ node, ... ] }. Object references in fields are "/"-separated
// child-name paths from the file's root node ("." is the root); in scenes, from the scene top, so
// the first name is a root object's name.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

struct Template {
  std::string path;  // resource path it was loaded from
  std::string file;  // the file, for errors
  nlohmann::json root;
  std::string name() const;
};

}  // namespace engine
