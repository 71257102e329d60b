#pragma once
// Scene objects and components: the tree the game logic lives in.
//
// Moments, in the order the World calls them (see World::step for the whole frame):
//   on_create      once, when the object is built (template/scene load or add_component)
//   on_activate    each time the object becomes active in the hierarchy, also right after creation
//   on_first_frame once, before the component's first frame step
//   on_frame       every frame;   on_late_frame every frame after all frame steps
//   on_deactivate  each time the object stops being active (also before destruction)
//   on_press/on_release/on_hover/on_drag  pointer moments for objects with a hit area
// Creation and activation run parent-first, in child order, component order within an object.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/value.h"

namespace engine {

class World;
class GameObject;
struct ClassInfo;

// Generation-checked handle: stays safe to hold after the object is gone.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object
  bool operator==(const ObjectId&) const = default;
};

class Component {
 public:
  virtual ~Component() = default;
  GameObject& object() const { return *object_; }
  World& world() const;
  const ClassInfo& class_info() const { return *class_; }
  const std::string& class_name() const;
  // Engine components (animation, particles, sound) advance here, after the frame steps.
  virtual void on_engine_step(float /*game_dt*/, float /*real_dt*/) {}
  bool wants_engine_step() const { return engine_step_; }
  // Whether this component changes what is shown by itself in the next frame (a clip running,
  // particles alive, a widget fading): a window that sleeps through still screens keeps drawing
  // while any active component says so. See World::next_change.
  virtual bool changing() const { return false; }

  virtual void on_create() {}
  virtual void on_activate() {}
  virtual void on_first_frame() {}
  virtual void on_frame() {}
  virtual void on_late_frame() {}
  virtual void on_deactivate() {}
  virtual void on_press() {}
  virtual void on_release() {}
  virtual void on_hover() {}
  virtual void on_drag() {}
  // Interface widget events, for objects with a UiRect (pointer down/up/enter/exit, click).
  virtual void on_pointer_down() {}
  virtual void on_pointer_up() {}
  virtual void on_pointer_enter() {}
  virtual void on_pointer_exit() {}
  virtual void on_click() {}
  virtual void on_destroy() {}  // last call, after on_deactivate
  // The main camera's drawing of a frame, for components on the camera's object: before it
  // culls, before it renders, after it has rendered.
  virtual void on_pre_cull() {}
  virtual void on_pre_render() {}
  virtual void on_post_render() {}

 protected:
  bool engine_step_ = false;  // set in the constructor by components that need on_engine_step

 private:
  friend class World;
  friend class GameObject;
  GameObject* object_ = nullptr;
  const ClassInfo* class_ = nullptr;
  bool started_ = false;  // on_first_frame done
  bool created_ = false;  // on_create done
  bool awake_ = false;    // on_activate received and not yet answered by on_deactivate
};

class GameObject {
 public:
  const std::string& name() const { return name_; }
  void set_name(std::string name);
  ObjectId id() const { return id_; }
  World& world() const { return *world_; }

  bool active_self() const { return active_self_; }
  bool active() const { return active_in_hierarchy_; }  // active in the hierarchy
  void set_active(bool on);
  bool destroyed() const { return destroyed_; }

  std::string tag;
  bool keep_across_loads = false;  // survives World::load_scene

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  // Direct child by name, active or not.
  GameObject* find_child(std::string_view name) const;
  // Descendant by "a/b/c" path of child names, active or not.
  GameObject* find_path(std::string_view path) const;
  // Re-parents; keep_world keeps the world placement (position, rotation, scale).
  void set_parent(GameObject* parent, bool keep_world = true);
  int sibling_index() const;

  // Local transform.
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  glm::mat4 local_matrix() const;
  glm::mat4 world_matrix() const;
  glm::vec3 world_position() const;
  void set_world_position(glm::vec3 p);
  glm::quat world_rotation() const;
  // Rotation about the view axis in degrees (z euler), the common case in 2D.
  float angle() const;
  void set_angle(float degrees);

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T> T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> get_all() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Looks in this object and all its descendants (active or not), depth first.
  template <class T> T* get_in_children() const {
    if (auto* t = get<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->get_in_children<T>()) return t;
    return nullptr;
  }
  Component* get(std::string_view class_name) const;
  // Adds a component of a registered class (or any Component type); runs on_create and, when
  // the object is active, on_activate.
  template <class T> T* add();  // defined in engine/registry.h
  Component* add(std::string_view class_name);

 private:
  friend class World;
  GameObject(World& world, std::string name);
  void attach_component(std::unique_ptr<Component> c, const ClassInfo* info);

  World* world_;
  std::string name_;
  ObjectId id_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool destroyed_ = false;
  bool dying_ = false;    // destroy() is running its moments
  bool created_ = false;  // on_create has run for its components
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// The component T of an object that may be absent; null when either is missing.
template <class T> T* part_of(const GameObject* o) { return o ? o->get<T>() : nullptr; }

// A handle to an object, safe to keep across frames.
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(GameObject* obj);  // NOLINT: implicit on purpose, like a pointer
  GameObject* get() const;
  GameObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }

 private:
  World* world_ = nullptr;
  ObjectId id_;
};

// A handle to a component, valid while its object lives.
template <class T> class CompRef {
 public:
  CompRef() = default;
  CompRef(T* c) : obj_(c ? &c->object() : nullptr), ptr_(c) {}  // NOLINT
  T* get() const { return obj_.get() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  GameObject* object() const { return obj_.get(); }

 private:
  ObjRef obj_;
  T* ptr_ = nullptr;
};

}  // namespace engine

// GameObject::add<T> needs the registry: it is defined in engine/registry.h.
