/*
 * Implements the object tree: names, activity, parent links, transforms and components. An object
 * stores only its local transform, and world values are computed on request by walking up the
 * parents, so nothing cached can go stale. Changes to the name, activity, parent or components are
 * made here first and then reported to the World.
 */
#include "engine/scene.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

World& Component::world() const { return object_->world(); }
const std::string& Component::class_name() const { return class_->name; }

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

void GameObject::set_name(std::string name) {
  if (name == name_) return;
  std::string old = std::exchange(name_, std::move(name));
  world_->on_renamed(*this, old);
}

void GameObject::set_active(bool on) {
  // An object that is being destroyed or is already gone keeps its flag, and the World hears
  // nothing.
  if (active_self_ == on || destroyed_ || dying_) return;
  active_self_ = on;
  world_->on_active_changed(*this);
}

GameObject* GameObject::find_child(std::string_view name) const {
  for (auto* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

GameObject* GameObject::find_path(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // Empty parts and "." stay on the same object, so "./a//b" finds the same as "a/b", and an
    // empty path returns this object.
    if (!part.empty() && part != ".") at = at->find_child(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

int GameObject::sibling_index() const {
  const auto& list = parent_ ? parent_->children_ : world_->roots();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

glm::mat4 GameObject::local_matrix() const {
  // T * R * S without the three full products.
  glm::mat4 m = glm::mat4_cast(rotation);
  // Scaling the columns of the rotation matrix equals multiplying by S on the right.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

glm::mat4 GameObject::world_matrix() const {
  return parent_ ? parent_->world_matrix() * local_matrix() : local_matrix();
}

glm::vec3 GameObject::world_position() const {
  return parent_ ? glm::vec3(parent_->world_matrix() * glm::vec4(position, 1.0f)) : position;
}

void GameObject::set_world_position(glm::vec3 p) {
  // The parent's matrix must be invertible, so no ancestor may have a zero scale.
  position = parent_ ? glm::vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(p, 1.0f)) : p;
}

glm::quat GameObject::world_rotation() const {
  return parent_ ? parent_->world_rotation() * rotation : rotation;
}

float GameObject::angle() const { return glm::degrees(glm::eulerAngles(rotation).z); }

void GameObject::set_angle(float degrees) {
  // Replaces the whole rotation, including any tilt about x or y.
  rotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == parent_ || parent == this || destroyed_ || dying_) return;
  if (parent && (parent->destroyed_ || parent->dying_)) {
    log_warning("\"" + name_ + "\" not moved under \"" + parent->name_ + "\": that object is destroyed");
    return;
  }
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Taken before the links change, because world_matrix() follows parent_.
  glm::mat4 world = world_matrix();
  auto& from = parent_ ? parent_->children_ : world_->roots_;
  std::erase(from, this);
  parent_ = parent;
  (parent ? parent->children_ : world_->roots_).push_back(this);
  // Without keep_world the local values stay, so the object moves with its new parent. Skew and
  // perspective are dropped, so a rotated object under an unevenly scaled parent keeps its
  // placement only approximately.
  if (keep_world) {
    glm::mat4 local = parent ? glm::inverse(parent->world_matrix()) * world : world;
    glm::vec3 skew;
    glm::vec4 persp;
    glm::decompose(local, scale, rotation, position, skew, persp);
  }
  // The new parent may differ in activity from the old one.
  world_->on_active_changed(*this);
}

Component* GameObject::get(std::string_view class_name) const {
  for (auto& c : components_)
    if (c->class_name() == class_name) return c.get();
  return nullptr;
}

void GameObject::attach_component(std::unique_ptr<Component> c, const ClassInfo* info) {
  // Set before the World is told, since object() and class_name() read these pointers.
  c->object_ = this;
  c->class_ = info;
  Component& ref = *c;
  components_.push_back(std::move(c));
  world_->attach(*this, ref);
}

Component* GameObject::add(std::string_view class_name) {
  const ClassInfo* info = Registry::instance().find(class_name);
  // Abstract classes are registered without make and are refused like unknown names.
  if (!info || !info->make) {
    log_error("no component class \"" + std::string(class_name) + "\"");
    return nullptr;
  }
  attach_component(info->make(), info);
  return components_.back().get();
}

ObjRef::ObjRef(GameObject* obj) : world_(obj ? &obj->world() : nullptr), id_(obj ? obj->id() : ObjectId{}) {}
GameObject* ObjRef::get() const { return world_ ? world_->get(id_) : nullptr; }

}  // namespace engine
