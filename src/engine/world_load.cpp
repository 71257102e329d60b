// Building object trees from templates and scenes.
#include <algorithm>
#include <deque>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/field_codec.h"
#include "engine/frame_work.h"
#include "engine/internal/json_field.h"
#include "engine/internal/json_text.h"
#include "engine/internal/load_context.h"
#include "engine/internal/templates.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {
namespace {
// Turns the JSON of templates and scenes into object trees. instantiate, spawn and load_scene
// share one pattern: raise building_, run the recursive build with a LoadContext, run the fixups
// that loading fields left in that context, lower building_, then create the components.
// References resolve last because they may point at objects built later. Bad data is logged and
// counted in the context, and usually costs only the key, component or child concerned.
constexpr int kMaxDepth = 64;  // a tree deeper than this is taken for broken data

// 2 or 3 numbers; a single number (uniform, z kept at 1) only where `scalar` allows it.
bool read_vec3(const nlohmann::json& j, glm::vec3& out, float fill, bool scalar) {
  float v[3] = {0.0f, 0.0f, fill};
  if (j.is_number()) {
    if (!scalar || !json_float(j, v[0])) return false;
    out = glm::vec3(v[0], v[0], 1.0f);
    return true;
  }
  if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
  for (size_t i = 0; i < j.size(); ++i)
    if (!json_float(j[i], v[i])) return false;
  out = glm::vec3(v[0], v[1], v[2]);
  return true;
}

// Degrees about the view axis, or a quaternion [x, y, z, w] (normalised).
bool read_rotation(const nlohmann::json& j, GameObject& o) {
  float v[4];
  if (j.is_number()) {
    if (!json_float(j, v[0])) return false;
    o.set_angle(v[0]);
    return true;
  }
  if (!j.is_array() || j.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (!json_float(j[i], v[i])) return false;
  glm::quat q(v[3], v[0], v[1], v[2]);
  float len = glm::length(q);
  if (!(len > 1e-6f) || !std::isfinite(len)) return false;
  o.rotation = q / len;
  return true;
}

void load_error(LoadContext& ctx, const std::string& text) {
  ++ctx.errors;
  log_error(ctx.file + ": " + text);
}

// The keys a node may carry. Anything else is most likely a misspelling that would drop data.
void check_keys(const nlohmann::json& node, const std::string& name, LoadContext& ctx) {
  static constexpr std::string_view known[] = {"name",     "active",   "tag",        "keep",     "position",
                                               "rotation", "scale",    "components", "children", "template"};
  for (auto& [key, value] : node.items())
    if (std::find(std::begin(known), std::end(known), key) == std::end(known))
      load_error(ctx, "object \"" + name + "\": unknown key \"" + key + "\"");
}

using Picked = std::pair<const nlohmann::json*, LoadContext*>;

// pick returns a key's value with the context of the layer that supplied it, so an error names the
// right file. A missing key leaves the object's current value. A malformed one does too: the
// layers below are not tried instead.
template <class Pick> void read_placement(GameObject& o, Pick pick) {
  auto bad = [&](LoadContext* ctx, const char* what) { load_error(*ctx, "object \"" + o.name() + "\": " + what); };
  if (auto [t, ctx] = pick("tag"); t) {
    if (t->is_string()) o.tag = t->template get<std::string>();
    else bad(ctx, "\"tag\" must be a string");
  }
  if (auto [k, ctx] = pick("keep"); k) {
    if (k->is_boolean()) o.keep_across_loads = k->template get<bool>();
    else bad(ctx, "\"keep\" must be true or false");
  }
  if (auto [p, ctx] = pick("position"); p && !read_vec3(*p, o.position, 0.0f, false))
    bad(ctx, "\"position\" must be 2 or 3 numbers");
  if (auto [s, ctx] = pick("scale"); s && !read_vec3(*s, o.scale, 1.0f, true))
    bad(ctx, "\"scale\" must be a number or 2 or 3 numbers");
  if (auto [r, ctx] = pick("rotation"); r && !read_rotation(*r, o))
    bad(ctx, "\"rotation\" must be degrees or a quaternion [x, y, z, w]");
}
}  // namespace

TemplatePtr World::load_template(std::string_view path) { return assets_->object_template(path); }

struct World::TreeBuilder {
  static GameObject* build(World& w, const nlohmann::json& node, GameObject* parent, LoadContext& ctx, int depth);
  static void load_components(GameObject& o, const nlohmann::json& list, LoadContext& ctx);
  static void run_fixups(LoadContext& ctx);
};

void World::TreeBuilder::load_components(GameObject& o, const nlohmann::json& list, LoadContext& ctx) {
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
    // "from" names what the component was made from (a gun description's line): errors say so.
    std::string from;
    if (auto f = cj.find("from"); f != cj.end() && f->is_string()) from = " (made from " + f->get<std::string>() + ")";
    for (auto& [key, value] : cj.items()) {
      if (key == "class" || key == "from") continue;
      const FieldInfo* f = info->field(key);
      if (!f) {
        load_error(ctx, "object \"" + o.name() + "\": class " + cls + " has no field \"" + key + "\"" + from);
        continue;
      }
      std::string err;
      size_t fixups_before = ctx.fixups.size();
      if (!f->load(c, JsonField::of(value), ctx, err)) {
        load_error(ctx, "object \"" + o.name() + "\", field " + cls + "." + key + " (" + f->type + "): " + err + from);
        continue;
      }
      // Name the field in the errors of references resolved later.
      for (size_t i = fixups_before; i < ctx.fixups.size(); ++i) {
        auto inner = std::move(ctx.fixups[i]);
        std::string where = "object \"" + o.name() + "\", field " + cls + "." + key + ": ";
        ctx.fixups[i] = [inner, where, from](std::string& e) {
          if (inner(e)) return true;
          e = where + e + from;
          return false;
        };
      }
    }
  }
}

GameObject* World::TreeBuilder::build(World& w, const nlohmann::json& node, GameObject* parent, LoadContext& ctx, int depth) {
  if (!node.is_object()) {
    load_error(ctx, "an object must be a JSON object");
    return nullptr;
  }
  if (depth > kMaxDepth) {
    load_error(ctx, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
    return nullptr;
  }
  // A node may be an instance of a template, which may itself be an instance of another: each
  // layer's keys win over the layers below it. layers[0] is the node itself.
  std::vector<const nlohmann::json*> layers{&node};
  std::vector<TemplatePtr> used;
  std::vector<std::string> chain = ctx.includes;
  while (layers.back()->contains("template")) {
    const auto& t = (*layers.back())["template"];
    const std::string& file = used.empty() ? ctx.file : used.back()->file;
    if (!t.is_string()) {
      log_error(file + ": \"template\" must be a resource path");
      ++ctx.errors;
      return nullptr;
    }
    std::string path = t.get<std::string>();
    if (std::find(chain.begin(), chain.end(), path) != chain.end()) {
      log_error(file + ": template \"" + path + "\" includes itself");
      ++ctx.errors;
      return nullptr;
    }
    TemplatePtr inner = w.assets_->object_template(path);
    if (!inner) {
      log_error(file + ": missing template \"" + path + "\"");
      ++ctx.errors;
      return nullptr;
    }
    chain.push_back(path);
    used.push_back(inner);
    layers.push_back(&inner->root);
  }
  std::string name = !ctx.fallback_name.empty() ? std::exchange(ctx.fallback_name, {})
                     : used.empty()            ? std::string("Object")
                                               : used.back()->name();
  for (auto* l : layers)
    if (l->contains("name")) {
      if ((*l)["name"].is_string()) name = (*l)["name"].get<std::string>();
      break;
    }
  GameObject* o = w.create(name, parent);

  // Each included layer reads its references from this object and reports under its own file.
  std::deque<LoadContext> inner;
  std::vector<LoadContext*> ctxs{&ctx};
  for (size_t i = 0; i < used.size(); ++i) {
    LoadContext& c = inner.emplace_back(ctx.world, ctx.assets, used[i]->file, o);
    c.object = name;
    c.includes.assign(chain.begin(), chain.begin() + long(ctx.includes.size() + i + 1));
    ctxs.push_back(&c);
  }
  auto pick = [&](const char* key) -> Picked {
    for (size_t i = 0; i < layers.size(); ++i)
      if (layers[i]->contains(key)) return {&(*layers[i])[key], ctxs[i]};
    return {nullptr, nullptr};
  };
  for (size_t i = 0; i < layers.size(); ++i) check_keys(*layers[i], name, *ctxs[i]);
  if (auto [n, c] = pick("name"); n && !n->is_string()) load_error(*c, "object \"" + name + "\": \"name\" must be a string");
  if (auto [a, c] = pick("active"); a) {
    if (!a->is_boolean()) {
      load_error(*c, "object \"" + name + "\": \"active\" must be true or false");
    } else if (!a->get<bool>()) {
      o->active_self_ = false;
      o->active_in_hierarchy_ = false;
    }
  }
  read_placement(*o, pick);

  // Components and children from the bottom layer up: an including node adds to its template.
  for (size_t i = layers.size(); i-- > 0;) {
    const nlohmann::json& l = *layers[i];
    LoadContext& here = *ctxs[i];
    if (l.contains("components")) load_components(*o, l["components"], here);
    if (l.contains("children")) {
      if (!l["children"].is_array()) load_error(here, "object \"" + name + "\": \"children\" must be a list");
      else
        for (auto& k : l["children"]) build(w, k, o, here, depth + 1);
    }
  }
  for (auto& c : inner) {
    run_fixups(c);
    ctx.errors += c.errors;
  }
  return o;
}

void World::TreeBuilder::run_fixups(LoadContext& ctx) {
  for (auto& f : ctx.fixups) {
    std::string e;
    if (!f(e)) load_error(ctx, e);
  }
}

GameObject* World::instantiate(const TemplatePtr& tpl, GameObject* parent) {
  if (!tpl) {
    log_error("instantiate: no template");
    return nullptr;
  }
  ++building_;
  LoadContext ctx(*this, *assets_, tpl->file);
  ctx.includes = {tpl->path};
  ctx.fallback_name = tpl->name();
  // The root node is built with itself as the reference root.
  GameObject* root = nullptr;
  {
    ctx.root = nullptr;
    // Build with a temporary root pointer: references resolve after the tree exists.
    root = TreeBuilder::build(*this, tpl->root, parent, ctx, 0);
    ctx.root = root;
    TreeBuilder::run_fixups(ctx);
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
  ctx.includes = {tpl->path};
  ctx.fallback_name = tpl->name();
  GameObject* root = TreeBuilder::build(*this, tpl->root, parent, ctx, 0);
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
  TreeBuilder::run_fixups(ctx);
  --building_;
  if (root && !building_) create_components(*root);
  return root;
}

bool World::load_scene(std::string_view name) {
  GameObject* holder = stage_scene(name);
  if (!holder) return false;
  activate_staged(*holder, name);
  return true;
}

// The scene's objects are built under an inactive holder: nothing of them runs, draws or is
// found by name until activate_staged, so a background load can build them while the old
// scene plays on.
GameObject* World::stage_scene(std::string_view name) {
  note_frame_work(FrameWork::scene, name);
  TemplatePtr scene = assets_->scene(name);
  if (!scene) return nullptr;
  if (!scene->root.contains("objects") || !scene->root["objects"].is_array()) {
    log_error(scene->file + ": a scene needs an \"objects\" list");
    return nullptr;
  }
  GameObject* holder = create("(loading " + std::string(name) + ")");
  holder->keep_across_loads = true;
  holder->set_active(false);
  ++building_;
  LoadContext ctx(*this, *assets_, scene->file);
  std::vector<GameObject*> built;
  for (auto& node : scene->root["objects"])
    if (GameObject* o = TreeBuilder::build(*this, node, holder, ctx, 0)) built.push_back(o);
  ctx.scene_roots = built;
  TreeBuilder::run_fixups(ctx);
  --building_;
  return holder;
}

// Replaces every object not kept across loads by the holder's children, which become roots and
// then wake together, parent-first, as a freshly built scene does.
void World::activate_staged(GameObject& holder, std::string_view name) {
  auto roots = roots_;
  for (auto* r : roots)
    if (!r->keep_across_loads && r != &holder) destroy(r);
  std::vector<GameObject*> built;
  built.swap(holder.children_);
  for (GameObject* o : built) {
    o->parent_ = nullptr;
    roots_.push_back(o);
    // No moments here: the flags are set for the whole scene first, then it wakes.
    std::vector<std::pair<GameObject*, bool>> stack{{o, true}};
    while (!stack.empty()) {
      auto [g, up] = stack.back();
      stack.pop_back();
      g->active_in_hierarchy_ = up && g->active_self_ && !g->destroyed_;
      for (GameObject* ch : g->children_) stack.push_back({ch, g->active_in_hierarchy_});
    }
  }
  destroy(&holder);
  frame_list_dirty_ = true;
  scene_name_ = std::string(name);
  for (auto* o : built) create_components(*o);
}

}  // namespace engine
