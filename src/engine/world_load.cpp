// Building object trees from templates and scenes.
#include <nlohmann/json.hpp>

#include "engine/field_codec.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/templates.h"
#include "engine/world.h"

namespace engine {
namespace {
constexpr int kMaxDepth = 64;  // nested templates that include each other stop here

bool read_vec3(const nlohmann::json& j, glm::vec3& out, float fill) {
  if (j.is_number()) return out = glm::vec3(j.get<float>(), j.get<float>(), fill == 1.0f ? 1.0f : j.get<float>()), true;
  if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
  for (auto& e : j)
    if (!e.is_number()) return false;
  out = glm::vec3(j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : fill);
  return true;
}

void load_error(LoadContext& ctx, const std::string& text) {
  ++ctx.errors;
  log_error(ctx.file + ": " + text);
}
}  // namespace

TemplatePtr World::load_template(std::string_view path) { return assets_->object_template(path); }

void World::load_components(GameObject& o, const nlohmann::json& list, LoadContext& ctx) {
  if (!list.is_array()) return load_error(ctx, "object \"" + o.name() + "\": \"components\" must be a list");
  for (auto& cj : list) {
    if (!cj.is_object() || !cj.contains("class") || !cj["class"].is_string()) {
      load_error(ctx, "object \"" + o.name() + "\": a component without a \"class\" name");
      continue;
    }
    std::string cls = cj["class"].get<std::string>();
    const ClassInfo* info = Registry::instance().find(cls);
    if (!info || !info->make) {
      load_error(ctx, "object \"" + o.name() + "\": unknown class \"" + cls + "\"");
      continue;
    }
    o.attach_component(info->make(), info);
    Component& c = *o.components().back();
    for (auto& [key, value] : cj.items()) {
      if (key == "class") continue;
      const FieldInfo* f = info->field(key);
      if (!f) {
        load_error(ctx, "object \"" + o.name() + "\": class " + cls + " has no field \"" + key + "\"");
        continue;
      }
      std::string err;
      size_t fixups_before = ctx.fixups.size();
      if (!f->load(c, value, ctx, err)) {
        load_error(ctx, "object \"" + o.name() + "\", field " + cls + "." + key + " (" + f->type + "): " + err);
        continue;
      }
      // Name the field in the errors of references resolved later.
      for (size_t i = fixups_before; i < ctx.fixups.size(); ++i) {
        auto inner = std::move(ctx.fixups[i]);
        std::string where = "object \"" + o.name() + "\", field " + cls + "." + key + ": ";
        ctx.fixups[i] = [inner, where](std::string& e) {
          if (inner(e)) return true;
          e = where + e;
          return false;
        };
      }
    }
  }
}

GameObject* World::build(const nlohmann::json& node, GameObject* parent, LoadContext& ctx, int depth) {
  if (!node.is_object()) {
    load_error(ctx, "an object must be a JSON object");
    return nullptr;
  }
  if (depth > kMaxDepth) {
    load_error(ctx, "templates nest deeper than " + std::to_string(kMaxDepth) + " levels (a template includes itself?)");
    return nullptr;
  }
  // A node may be an instance of another template, with its own name and placement on top.
  const nlohmann::json* body = &node;
  TemplatePtr inner;
  if (node.contains("template")) {
    if (!node["template"].is_string()) {
      load_error(ctx, "\"template\" must be a resource path");
      return nullptr;
    }
    inner = assets_->object_template(node["template"].get<std::string>());
    if (!inner) {
      load_error(ctx, "missing template \"" + node["template"].get<std::string>() + "\"");
      return nullptr;
    }
    body = &inner->root;
  }
  auto pick = [&](const char* key) -> const nlohmann::json* {
    if (node.contains(key)) return &node[key];
    if (body != &node && body->contains(key)) return &(*body)[key];
    return nullptr;
  };
  std::string name = "Object";
  if (auto* n = pick("name")) {
    if (n->is_string()) name = n->get<std::string>();
    else load_error(ctx, "\"name\" must be a string");
  }
  GameObject* o = create(name, parent);
  if (auto* a = pick("active"); a && a->is_boolean() && !a->get<bool>()) {
    o->active_self_ = false;
    o->active_in_hierarchy_ = false;
  }
  if (auto* t = pick("tag"); t && t->is_string()) o->tag = t->get<std::string>();
  if (auto* k = pick("keep"); k && k->is_boolean()) o->keep_across_loads = k->get<bool>();
  if (auto* p = pick("position"); p && !read_vec3(*p, o->position, 0.0f))
    load_error(ctx, "object \"" + name + "\": \"position\" must be 2 or 3 numbers");
  if (auto* s = pick("scale"); s && !read_vec3(*s, o->scale, 1.0f))
    load_error(ctx, "object \"" + name + "\": \"scale\" must be a number or 2 or 3 numbers");
  if (auto* r = pick("rotation")) {
    if (r->is_number()) o->set_angle(r->get<float>());
    else if (r->is_array() && r->size() == 4) o->rotation = glm::quat((*r)[3].get<float>(), (*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>());
    else load_error(ctx, "object \"" + name + "\": \"rotation\" must be degrees or a quaternion [x, y, z, w]");
  }

  // References inside an included template are relative to that template's own root.
  LoadContext inner_ctx(ctx.world, ctx.assets, inner ? inner->file : ctx.file, o);
  inner_ctx.object = name;
  LoadContext& here = inner ? inner_ctx : ctx;
  if (body->contains("components")) load_components(*o, (*body)["components"], here);
  if (body->contains("children")) {
    const auto& kids = (*body)["children"];
    if (!kids.is_array()) load_error(here, "object \"" + name + "\": \"children\" must be a list");
    else
      for (auto& k : kids) build(k, o, here, depth + 1);
  }
  if (inner) {
    // The including node may add components and children of its own.
    if (node.contains("components")) load_components(*o, node["components"], ctx);
    if (node.contains("children") && node["children"].is_array())
      for (auto& k : node["children"]) build(k, o, ctx, depth + 1);
    for (auto& f : inner_ctx.fixups) {
      std::string e;
      if (!f(e)) load_error(inner_ctx, e);
    }
    ctx.errors += inner_ctx.errors;
  }
  return o;
}

GameObject* World::instantiate(const TemplatePtr& tpl, GameObject* parent) {
  if (!tpl) {
    log_error("instantiate: no template");
    return nullptr;
  }
  ++building_;
  LoadContext ctx(*this, *assets_, tpl->file);
  // The root node is built with itself as the reference root.
  GameObject* root = nullptr;
  {
    ctx.root = nullptr;
    // Build with a temporary root pointer: references resolve after the tree exists.
    root = build(tpl->root, parent, ctx, 0);
    ctx.root = root;
    for (auto& f : ctx.fixups) {
      std::string e;
      if (!f(e)) load_error(ctx, e);
    }
  }
  --building_;
  if (root && !building_) {
    if (parent && !parent->active_in_hierarchy_) root->active_in_hierarchy_ = false;
    create_components(*root);
  }
  return root;
}

GameObject* World::spawn(const TemplatePtr& tpl, glm::vec3 position, glm::quat rotation, GameObject* parent) {
  if (!tpl) {
    log_error("spawn: no template");
    return nullptr;
  }
  ++building_;
  LoadContext ctx(*this, *assets_, tpl->file);
  GameObject* root = build(tpl->root, parent, ctx, 0);
  if (root) {
    root->set_name(root->name() + "(Clone)");
    if (parent) {
      root->position = glm::vec3(glm::inverse(parent->world_matrix()) * glm::vec4(position, 1.0f));
      root->rotation = glm::inverse(parent->world_rotation()) * rotation;
    } else {
      root->position = position;
      root->rotation = rotation;
    }
  }
  ctx.root = root;
  for (auto& f : ctx.fixups) {
    std::string e;
    if (!f(e)) load_error(ctx, e);
  }
  --building_;
  if (root && !building_) create_components(*root);
  return root;
}

bool World::load_scene(std::string_view name) {
  TemplatePtr scene = assets_->scene(name);
  if (!scene) return false;
  if (!scene->root.contains("objects") || !scene->root["objects"].is_array()) {
    log_error(scene->file + ": a scene needs an \"objects\" list");
    return false;
  }
  auto roots = roots_;
  for (auto* r : roots)
    if (!r->keep_across_loads) destroy(r);
  scene_name_ = std::string(name);
  ++building_;
  LoadContext ctx(*this, *assets_, scene->file);
  std::vector<GameObject*> built;
  for (auto& node : scene->root["objects"])
    if (GameObject* o = build(node, nullptr, ctx, 0)) built.push_back(o);
  ctx.scene_roots = built;
  for (auto& f : ctx.fixups) {
    std::string e;
    if (!f(e)) load_error(ctx, e);
  }
  --building_;
  for (auto* o : built) create_components(*o);
  return true;
}

}  // namespace engine
