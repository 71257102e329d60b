#include "engine/world.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <limits>
#include <utility>

#include "engine/audio.h"
#include "engine/behaviour.h"
#include "engine/camera.h"
#include "engine/camera_device.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/web.h"
#include "engine/internal/templates.h"

namespace engine {

// The generation goes up each time the object is freed. A handle {5, 1} stops resolving when slot
// 5 moves to generation 2, even after another object takes the slot.
struct World::Slot {
  std::unique_ptr<GameObject> obj;
  uint32_t generation = 1;
};

// A started coroutine and its current wait. Stopping one only sets dead; resume() or
// sweep_destroyed() later destroys the coroutine frame and drops the entry.
struct World::Running {
  ObjectId object;
  Behaviour* owner = nullptr;
  std::string name;
  Sequence::Handle handle;
  bool dead = false;
  double due = 0.0;  // clock (game or real) at which a timed wait ends, kept in double
  // True while the body is executing, so that resume() neither re-enters it nor erases it.
  bool running = false;
};

// A delayed or repeating call. The owner pointer may be used only while the object handle still
// resolves, which run_timers() checks first.
struct World::Timer {
  ObjectId object;
  Behaviour* owner = nullptr;
  std::string op;
  double due = 0.0;
  float period = 0.0f;  // 0: once
  long set_frame = 0;
  bool dead = false;
};

// What an extra finger (touch id 1 and up) works: its own press, hover and drag.
struct World::Finger {
  int id;
  ObjRef pressed, pressed_ui, hovered_ui;
};

struct World::Impl {
  std::unique_ptr<SettingsStore> store;
  NullHost host;
  std::unique_ptr<AudioDevice> audio;
  std::unique_ptr<Web> web;
  std::unique_ptr<Cameras> cameras;
  // A background load and the resources its scene names, read ahead a few per frame so that
  // building it later finds them cached.
  struct PendingLoad {
    std::unique_ptr<SceneLoad> load;
    std::deque<std::string> ahead;  // strings of its files still to look at
    size_t read = 0;                // strings looked at
    bool parsed = false;
  };
  std::vector<PendingLoad> loads;
  double clock = 0.0, real_clock = 0.0;  // kept in double so long runs do not drift
  double rested = 0.0;  // real seconds slept on a still screen since the last step
  std::vector<Finger> fingers;  // the extra fingers on the screen
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

World::World(std::vector<std::filesystem::path> roots, Services services)
    : assets_(std::make_unique<Assets>(std::move(roots))), services_(services), impl_(std::make_unique<Impl>()) {
  if (!services_.store) impl_->store = std::make_unique<SettingsStore>(), services_.store = impl_->store.get();
  if (!services_.host) services_.host = &impl_->host;
  if (!services_.audio) impl_->audio = AudioDevice::make_null(), services_.audio = impl_->audio.get();
  if (!services_.web) impl_->web = std::make_unique<Web>(), services_.web = impl_->web.get();
  if (!services_.cameras) impl_->cameras = std::make_unique<Cameras>(), services_.cameras = impl_->cameras.get();
  slots_.emplace_back();  // index 0 is never used, so a zero handle never names an object
}

Host& World::impl_host() { return impl_->host; }

World::~World() {
  // Destroy from the roots so every component sees on_deactivate/on_destroy while the world stands.
  auto roots = roots_;
  // Loops over a copy because destroy() erases each root from roots_.
  for (auto* r : roots) destroy(r);
  sweep_destroyed();
  // Entries hold bare coroutine handles, so the frames still left must be destroyed by hand.
  for (auto& s : sequences_)
    if (s->handle) s->handle.destroy();
}

// ---- objects -------------------------------------------------------------------------------

GameObject* World::create(std::string name, GameObject* parent) {
  // Freed slots are reused first, the latest one freed before the others; their generation was
  // already raised by sweep_destroyed().
  uint32_t index;
  if (!free_slots_.empty()) index = free_slots_.back(), free_slots_.pop_back();
  else index = uint32_t(slots_.size()), slots_.emplace_back();
  Slot& slot = slots_[index];
  slot.obj.reset(new GameObject(*this, std::move(name)));
  GameObject* o = slot.obj.get();
  o->id_ = {index, slot.generation};
  o->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(o);
  o->active_in_hierarchy_ = parent ? parent->active_in_hierarchy_ : true;
  // While a tree is being built this stays false, and create_components() wakes the object once
  // the tree is complete.
  o->created_ = !building_ && o->active_in_hierarchy_;
  ++live_count_;
  // The object is already linked to its parent and counted, so sweep_destroyed() reaches it
  // through the tree and lowers the count again.
  if (parent && (parent->destroyed_ || parent->dying_)) {
    // Born into a subtree on its way out: it goes with its parent and is never found.
    o->destroyed_ = true;
    o->active_in_hierarchy_ = false;
    return o;
  }
  by_name_[o->name_].push_back(o);
  frame_list_dirty_ = true;
  return o;
}

// Returns null for the zero handle, an index out of range, an older generation or a destroyed
// object. An object that is only dying still resolves, so on_destroy handlers can reach it.
GameObject* World::get(ObjectId id) const {
  if (id.index == 0 || id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  if (s.generation != id.generation || !s.obj || s.obj->destroyed_) return nullptr;
  return s.obj.get();
}

// With several active objects of one name, the one indexed first wins. A rename moves an object to
// the back of its new name's list.
GameObject* World::find(std::string_view name) const {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return nullptr;
  for (auto* o : it->second)
    if (o->active_in_hierarchy_) return o;
  return nullptr;
}

std::vector<GameObject*> World::find_all(std::string_view name) const {
  std::vector<GameObject*> out;
  auto it = by_name_.find(name);
  if (it != by_name_.end())
    for (auto* o : it->second)
      if (o->active_in_hierarchy_) out.push_back(o);
  return out;
}

// Goes by slot, not by tree order, and includes inactive objects. Reused slots mean the order is
// not creation order either.
std::vector<GameObject*> World::all_objects() const {
  std::vector<GameObject*> out;
  for (auto& s : slots_)
    if (s.obj && !s.obj->destroyed_) out.push_back(s.obj.get());
  return out;
}

std::vector<Component*> World::components_of(std::string_view class_name) const {
  std::vector<Component*> out;
  for (auto& s : slots_)
    if (s.obj && !s.obj->destroyed_ && s.obj->active_in_hierarchy_)
      for (auto& c : s.obj->components_)
        if (c->class_name() == class_name) out.push_back(c.get());
  return out;
}

// Expects obj to carry its new name already; the old one is needed to find the entry to remove.
// Empty lists are erased, so the index holds only names in use.
void World::on_renamed(GameObject& obj, const std::string& old_name) {
  if (obj.destroyed_) return;
  auto it = by_name_.find(old_name);
  if (it != by_name_.end()) {
    std::erase(it->second, &obj);
    if (it->second.empty()) by_name_.erase(it);
  }
  by_name_[obj.name_].push_back(&obj);
}

void World::attach(GameObject& obj, Component& c) {
  frame_list_dirty_ = true;
  // Built trees wake as a whole once complete; an inactive object wakes the component on activation.
  if (building_ || !obj.active_in_hierarchy_ || obj.destroyed_ || obj.dying_) return;
  // The flags are set before the calls, so a nested activation inside on_create does not create
  // the component twice. on_create may also switch the object off, hence the second test before
  // on_activate.
  obj.created_ = true;
  c.created_ = true;
  c.on_create();
  if (obj.active_in_hierarchy_ && !c.awake_) {
    c.awake_ = true;
    c.on_activate();
  }
}

// Each component's own flags keep creation once-only and activation paired with deactivation,
// even when a moment switches objects of the same pass on or off again.
void World::wake(GameObject& o) {
  o.created_ = true;
  // Indexed, with the size read again each round, because a moment may add components. One that
  // attach() has already woken has its flags set and is passed over.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    if (!o.active_in_hierarchy_) return;  // an earlier moment switched it off again
    Component* c = o.components_[i].get();
    if (!c->created_) {
      c->created_ = true;
      c->on_create();
    }
    if (o.active_in_hierarchy_ && !c->awake_) {
      c->awake_ = true;
      c->on_activate();
    }
  }
}

// Ends the object's sequences for good: activating it again does not resume them. Delayed calls
// are not touched and still come due while the object is inactive.
void World::sleep(GameObject& o) {
  end_sequences_of(o);
  if (pressed_.get() == &o) pressed_ = ObjRef();
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    // Components that were not activated get no on_deactivate, which keeps the two calls paired.
    if (!c->awake_) continue;
    c->awake_ = false;
    c->on_deactivate();
  }
}

// Takes the object out of the name index and makes get() refuse its handle. The memory stays until
// sweep_destroyed(), so raw pointers held by a running loop can still be tested.
void World::forget(GameObject& o) {
  o.destroyed_ = true;
  o.active_in_hierarchy_ = false;
  auto it = by_name_.find(o.name_);
  if (it != by_name_.end()) {
    std::erase(it->second, &o);
    if (it->second.empty()) by_name_.erase(it);
  }
  end_sequences_of(o);
}

// Creation and activation run parent-first; the flags of the whole subtree change before any
// moment runs, so a behaviour woken early can already find its active children.
void World::on_active_changed(GameObject& obj) {
  std::vector<GameObject*> changed;
  bool parent_active = obj.parent_ ? obj.parent_->active_in_hierarchy_ : true;
  std::vector<std::pair<GameObject*, bool>> stack{{&obj, parent_active}};
  while (!stack.empty()) {
    auto [o, up] = stack.back();
    stack.pop_back();
    // An object is active only if its own switch and every ancestor's are on. Switching a parent
    // on leaves a child with its own switch off unchanged, and so that child's whole subtree.
    bool now = up && o->active_self_ && !o->destroyed_;
    if (now != o->active_in_hierarchy_) {
      o->active_in_hierarchy_ = now;
      changed.push_back(o);
    }
    // Children pushed in reverse so they pop in order.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back({*it, now});
  }
  if (changed.empty()) return;
  frame_list_dirty_ = true;
  // The state now, not the one computed above: a moment may have switched an object back.
  for (GameObject* o : changed) {
    if (o->destroyed_) continue;
    if (o->active_in_hierarchy_) wake(*o);
    else sleep(*o);
  }
}

void World::create_components(GameObject& root) {
  // Run creation for a freshly built tree: every active object, parent-first.
  std::vector<GameObject*> order;
  // The order is fixed before any moment runs, since moments may add, destroy or switch objects;
  // the flags are therefore tested again just before each wake.
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  for (GameObject* o : order)
    if (!o->destroyed_ && o->active_in_hierarchy_) wake(*o);
}

void World::destroy(GameObject* obj, float delay) {
  if (!obj || obj->destroyed_ || obj->dying_) return;
  // The handle is kept rather than the pointer, as the object may be gone by then. The delay
  // follows the game clock: at speed 0.5, a delay of 2 takes 4 real seconds.
  if (delay > 0.0f) {
    delayed_destroys_.push_back({obj->id_, impl_->clock + double(delay)});
    return;
  }
  // Moments first (the object still stands), then it leaves the tree and the index. A moment
  // that destroys the object (or an ancestor) again finds it dying and returns.
  obj->dying_ = true;
  // Switching the object off first sends on_deactivate through the whole active subtree before any
  // on_destroy.
  if (obj->active_self_) {
    obj->active_self_ = false;
    on_active_changed(*obj);
  }
  // The list grows while it is walked, which gives parents before children. It is gathered after
  // the deactivation moments, so it includes children they added.
  std::vector<GameObject*> subtree{obj};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (auto* c : subtree[i]->children_) subtree.push_back(c);
  // The whole subtree is marked before the first on_destroy, so a handler that destroys a relative
  // in it returns at once. Components that were not created get no on_destroy.
  for (GameObject* o : subtree) o->dying_ = true;
  for (GameObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i)
      if (Component* c = o->components_[i].get(); c->created_) c->on_destroy();
  for (GameObject* o : subtree) forget(*o);
  // Only the top object is unlinked; links inside the subtree stay, because sweep_destroyed()
  // walks them.
  std::erase(obj->parent_ ? obj->parent_->children_ : roots_, obj);
  graveyard_.push_back(obj);
  frame_list_dirty_ = true;
}

void World::sweep_destroyed() {
  if (graveyard_.empty()) return;
  // Takes the list over, so a destroy() made during the sweep goes into the emptied list and waits
  // for the next one.
  auto graves = std::move(graveyard_);
  graveyard_.clear();
  std::vector<GameObject*> dead;
  for (GameObject* root : graves) {
    size_t from = dead.size();
    dead.push_back(root);
    for (size_t i = from; i < dead.size(); ++i)
      for (auto* c : dead[i]->children_) dead.push_back(c);
  }
  // Whatever joined a dead subtree after its destroy goes with it, out of the index first.
  for (GameObject* o : dead)
    if (!o->destroyed_) forget(*o);
  // Forget timers and sequences that belong to the dead before their memory goes.
  for (auto& t : timers_)
    if (!get(t.object)) t.dead = true;
  std::erase_if(timers_, [](const Timer& t) { return t.dead; });
  // Coroutine frames go before the objects, so their locals are destroyed while the owning
  // component still exists.
  std::erase_if(sequences_, [this](const std::unique_ptr<Running>& r) {
    if (!r->dead && get(r->object)) return false;
    if (r->handle) r->handle.destroy();
    return true;
  });
  // Backwards, so children are freed before their parents. Raising the generation before the slot
  // is reused is what makes old handles fail.
  for (auto it = dead.rbegin(); it != dead.rend(); ++it) {
    Slot& s = slots_[(*it)->id_.index];
    ++s.generation;
    free_slots_.push_back((*it)->id_.index);
    s.obj.reset();
    --live_count_;
  }
  frame_list_dirty_ = true;
}

// ---- messages ------------------------------------------------------------------------------

bool World::send(GameObject* target, std::string_view op, const Value& arg, Receiver r) {
  bool received = false;
  if (target && target->active_in_hierarchy_) {
    ObjectId id = target->id_;
    // Every component of the object that has the operation receives the call, not just the first.
    for (size_t i = 0; i < target->components_.size(); ++i) {
      Component* c = target->components_[i].get();
      if (const OpInfo* info = c->class_info().op(op)) {
        received = true;
        info->call(*c, arg);
        if (!get(id)) break;  // the receiver destroyed its own object
      }
    }
  }
  // A null or inactive target counts as having no receiver; it is logged only when the caller
  // requires one.
  if (!received && r == Receiver::required)
    log_error("SendMessage " + std::string(op) + " has no receiver" +
              (target ? " on \"" + target->name_ + "\"" : std::string(" (no object)")));
  return received;
}

// ---- sequences and delayed calls ------------------------------------------------------------

namespace {
// The wait keeps its relative length; the absolute due time goes in double, since a float clock
// value late in a run is coarse enough to move a resume by a frame.
double stamp_wait(Wait& w, double clock, double real_clock, long frame) {
  // resume() compares this frame number so that a wait, however short, does not end in the frame
  // it began.
  w.frame = frame;
  if (w.kind == Wait::Kind::seconds) return clock + double(w.until);
  if (w.kind == Wait::Kind::real_seconds) return real_clock + double(w.until);
  return 0.0;
}
}  // namespace

void World::start_sequence(Behaviour& owner, std::string name, Sequence seq) {
  if (!owner.object().active_in_hierarchy_) {
    log_warning("sequence " + name + " not started: \"" + owner.object().name_ + "\" is inactive");
    return;
  }
  auto run = std::make_unique<Running>();
  run->object = owner.object().id_;
  run->owner = &owner;
  run->name = std::move(name);
  run->handle = seq.release();
  Running* r = run.get();
  sequences_.push_back(std::move(run));
  run_to_next_wait(*r);
}

// Runs a sequence to its next wait. One that finished ends, a fault in it logged with its name and
// owner; one that waits has the wait's due time stamped.
void World::run_to_next_wait(Running& r) {
  r.running = true;
  r.handle.resume();
  r.running = false;
  auto& p = r.handle.promise();
  if (!r.handle.done()) {
    r.due = stamp_wait(p.wait, impl_->clock, impl_->real_clock, time_.frame);
    return;
  }
  r.dead = true;
  if (!p.error) return;
  // A sequence that destroyed its own object took the owner with it.
  std::string what = "sequence " + r.name + (get(r.object) ? " of " + r.owner->class_name() : "") + " failed";
  try {
    std::rethrow_exception(p.error);
  } catch (const std::exception& e) {
    log_error(what + ": " + e.what());
  } catch (...) {
    log_error(what);
  }
}

// An empty name stops all of the owner's sequences. A sequence that stops itself still runs on to
// its next wait, since only a mark is set.
void World::stop_sequences(const Behaviour& owner, std::string_view name) {
  for (auto& r : sequences_)
    if (r->owner == &owner && (name.empty() || r->name == name) && get(r->object)) r->dead = true;
}

bool World::sequence_running(const Behaviour& owner, std::string_view name) const {
  for (auto& r : sequences_)
    if (!r->dead && r->owner == &owner && r->name == name && get(r->object)) return true;
  return false;
}

void World::end_sequences_of(GameObject& obj) {
  for (auto& r : sequences_)
    if (r->object == obj.id_) r->dead = true;
}

void World::resume(bool end_of_frame_pass) {
  size_t n = sequences_.size();  // sequences started during this pass already ran to their wait
  for (size_t i = 0; i < n; ++i) {
    Running* r = sequences_[i].get();
    if (r->dead || r->running) continue;
    GameObject* o = get(r->object);
    if (!o || !o->active_in_hierarchy_) {
      r->dead = true;
      continue;
    }
    Wait& w = r->handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case Wait::Kind::end_of_frame: ready = end_of_frame_pass; break;
      case Wait::Kind::none:
      case Wait::Kind::next_frame: ready = !end_of_frame_pass && time_.frame > w.frame; break;
      case Wait::Kind::seconds: ready = !end_of_frame_pass && time_.frame > w.frame && impl_->clock >= r->due - 1e-6; break;
      case Wait::Kind::real_seconds: ready = !end_of_frame_pass && time_.frame > w.frame && impl_->real_clock >= r->due - 1e-6; break;
      case Wait::Kind::condition: ready = !end_of_frame_pass && time_.frame > w.frame && w.condition && w.condition(); break;
    }
    if (ready) run_to_next_wait(*r);
  }
  std::erase_if(sequences_, [](const std::unique_ptr<Running>& r) {
    if (!r->dead || r->running) return false;
    r->handle.destroy();
    return true;
  });
}

// An unknown operation is reported here, at the call, rather than when the delay ends. Even a
// delay of 0 waits for the next frame, because run_timers() skips timers set in the current one.
void World::invoke(Behaviour& owner, std::string op, float delay, float period) {
  if (!owner.class_info().op(op)) {
    log_error("delayed call of unknown operation " + owner.class_name() + "." + op);
    return;
  }
  timers_.push_back({owner.object().id_, &owner, std::move(op), impl_->clock + delay, period, time_.frame, false});
}

// Only marks the timers, so an operation can cancel its own repetition while run_timers() is
// looping.
void World::cancel_invokes(const Behaviour& owner, std::string_view op) {
  for (auto& t : timers_)
    if (t.owner == &owner && (op.empty() || t.op == op)) t.dead = true;
}

bool World::invoking(const Behaviour& owner, std::string_view op) const {
  for (auto& t : timers_)
    if (!t.dead && t.owner == &owner && (op.empty() || t.op == op) && get(t.object)) return true;
  return false;
}

void World::run_timers() {
  size_t n = timers_.size();
  for (size_t i = 0; i < n; ++i) {
    Timer& t = timers_[i];
    if (t.dead) continue;
    if (!get(t.object)) {
      t.dead = true;
      continue;
    }
    if (time_.frame <= t.set_frame || impl_->clock < t.due - 1e-6) continue;
    // Copied because the call may add timers and move the vector, which would leave t dangling.
    // For the same reason the timer is updated before the call.
    Behaviour* owner = t.owner;
    std::string op = t.op;
    // Steps from the due time, so repeats keep their rhythm. Due at 1.0 with period 0.5 and the
    // clock at 2.2, it fires once now, is due at 1.5, and fires again next frame to catch up.
    if (t.period > 0.0f) t.due += t.period;
    else t.dead = true;
    if (const OpInfo* info = owner->class_info().op(op)) info->call(*owner, {});
  }
  std::erase_if(timers_, [](const Timer& t) { return t.dead; });
  for (size_t i = 0; i < delayed_destroys_.size();) {
    // The entry is copied and erased before destroy(), whose moments may add further delayed
    // destroys. An object already gone resolves to null, which destroy() ignores.
    auto [id, when] = delayed_destroys_[i];
    if (impl_->clock >= when) {
      delayed_destroys_.erase(delayed_destroys_.begin() + long(i));
      destroy(get(id));
    } else {
      ++i;
    }
  }
}

// ---- the frame -----------------------------------------------------------------------------

// The frame list and the pointer targets are rebuilt together, only when the active tree changed,
// so a frame does no type checks and no tree walk of its own.
void World::collect_frame_list() const {
  if (!frame_list_dirty_) return;
  frame_list_.clear();
  frame_calls_.clear();
  late_calls_.clear();
  engine_calls_.clear();
  ui_targets_.clear();
  hit_areas_.clear();
  main_camera_ = nullptr;
  Camera* first_camera = nullptr;
  struct Visit {
    GameObject* o;
    int canvas_order;
    bool in_canvas;
  };
  std::vector<Visit> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back({*it, 0, false});
  while (!stack.empty()) {
    Visit v = stack.back();
    stack.pop_back();
    GameObject* o = v.o;
    if (!o->active_in_hierarchy_) continue;
    SpriteRenderer* sprite = nullptr;
    for (auto& c : o->components_) {
      Component* comp = c.get();
      frame_list_.push_back(comp);
      if (comp->class_->has_frame) frame_calls_.push_back(comp);
      if (comp->class_->has_late_frame) late_calls_.push_back(comp);
      if (comp->wants_engine_step()) engine_calls_.push_back(comp);
      if (auto* r = dynamic_cast<UiRect*>(comp)) {
        // The outermost rect is the canvas: its order decides for everything inside it.
        if (!v.in_canvas) v.canvas_order = r->order, v.in_canvas = true;
        ui_targets_.push_back({r, v.canvas_order, o->get<UiModal>() != nullptr});
      } else if (auto* h = dynamic_cast<HitArea*>(comp)) {
        hit_areas_.push_back({h, nullptr});
      } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
        if (!first_camera) first_camera = cam;
        if (!main_camera_ && o->tag == "MainCamera") main_camera_ = cam;
      } else if (auto* s = dynamic_cast<SpriteRenderer*>(comp)) {
        sprite = s;
      }
    }
    if (sprite)
      for (auto& h : hit_areas_)
        if (!h.sprite && &h.area->shape_object() == o) h.sprite = sprite;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
      stack.push_back({*it, v.canvas_order, v.in_canvas});
  }
  if (!main_camera_) main_camera_ = first_camera;
  frame_list_dirty_ = false;
  ++tree_version_;
}

void World::step() {
  // 1. time and input
  double dt;
  auto now = std::chrono::steady_clock::now();
  if (time_.fixed_dt > 0.0f) {
    dt = time_.fixed_dt;
  } else {
    dt = std::chrono::duration<double>(now - impl_->last).count();
    dt = std::clamp(dt, 0.0, 0.1);  // a stall does not become a jump
  }
  impl_->last = now;
  // A still spell's sleep counts on the clocks, not in this frame's delta.
  double rest = std::exchange(impl_->rested, 0.0);
  if (time_.frame > 0) {
    impl_->real_clock += dt + rest;
    impl_->clock += (dt + rest) * double(time_.speed);
    time_.delta = float(dt * double(time_.speed));
    time_.real_delta = float(dt);
  }
  time_.time = float(impl_->clock);
  time_.real_time = float(impl_->real_clock);
  ++time_.frame;
  input_.begin_frame();
  route_back_to_dialog();
  services_.host->update(float(dt + rest));
  services_.web->deliver();
  services_.cameras->update(impl_->real_clock);
  advance_loads();

  // 2. first frames
  collect_frame_list();
  // Copies: the tree may change under the moments.
  auto& list = step_list_;
  list = frame_list_;
  auto alive = [](Component* c) { return !c->object_->destroyed_ && c->object_->active_in_hierarchy_; };
  for (Component* c : list) {
    if (!c->started_ && alive(c)) {
      c->started_ = true;
      c->on_first_frame();
    }
  }

  // 3. pointer
  dispatch_pointer();
  dispatch_fingers();

  // 4. frame steps
  collect_frame_list();
  list = frame_calls_;
  for (Component* c : list)
    if (c->started_ && alive(c)) c->on_frame();

  // 5. sequences and delayed calls
  resume(false);
  run_timers();

  // 6. engine components
  collect_frame_list();
  list = engine_calls_;
  for (Component* c : list)
    if (alive(c)) c->on_engine_step(time_.delta, time_.real_delta);
  services_.audio->advance(time_.real_delta + float(rest));

  // 7. late frame steps
  collect_frame_list();
  list = late_calls_;
  for (Component* c : list)
    if (c->started_ && alive(c)) c->on_late_frame();
}

// Waits resume before the sweep, so objects destroyed by those sequences are freed in the same
// frame.
void World::end_frame() {
  resume(true);
  sweep_destroyed();
}

void World::rested(double seconds) {
  if (seconds <= 0.0) return;
  impl_->rested += seconds;
  // The next step measures its delta from the end of the sleep.
  impl_->last += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

NextChange World::next_change() const {
  NextChange c;
  auto now = [&c](const char* why) {
    c.now = true, c.in = 0.0, c.why = why;
    return c;
  };
  auto soon = [&c](double in, const char* why) {
    if (in < c.in) c.in = std::max(0.0, in), c.why = why;
  };
  // A background load works a little every frame until it is staged and held for activation.
  bool files_in = files_arrived() >= 1.0f;
  for (const auto& p : impl_->loads) {
    const SceneLoad& l = *p.load;
    if (!l.done && !files_in) soon(kFilesPoll, "the game's files arriving");
    else if (!l.done && (l.allow_activation || l.progress < 0.9f || !p.parsed || !p.ahead.empty())) return now("a scene loading");
  }
  if (input_.busy()) return now("input held");
  collect_frame_list();
  for (Component* comp : frame_list_)
    if (!comp->started_ || comp->changing()) return now(comp->class_name().c_str());
  if (!graveyard_.empty()) return now("objects to destroy");
  // Counted from the frame's start: a loop that sleeps them from the frame's end wakes late by the
  // frame's own work, never early. Game seconds come due at the game speed; a stopped game clock
  // brings none.
  auto game_due = [&](double due, const char* why) {
    if (time_.speed > 0.0f) soon((due - impl_->clock) / double(time_.speed), why);
  };
  for (const auto& r : sequences_) {
    const GameObject* o = get(r->object);
    if (r->dead || !o || !o->active_in_hierarchy_) continue;
    const Wait& w = r->handle.promise().wait;
    switch (w.kind) {
      case Wait::Kind::seconds: game_due(r->due, "a sequence's wait"); break;
      case Wait::Kind::real_seconds: soon(r->due - impl_->real_clock, "a sequence's wait"); break;
      case Wait::Kind::condition: soon(kConditionPoll, "a sequence's condition"); break;
      default: return now("a sequence waiting for a frame");
    }
  }
  for (const auto& t : timers_)
    if (!t.dead && get(t.object)) game_due(t.due, "a delayed call");
  for (const auto& [id, when] : delayed_destroys_) game_due(when, "a delayed destruction");
  if (services_.web->in_flight() > 0) soon(kWebPoll, "a web request");
  if (services_.cameras->playing()) return now("a camera");
  if (services_.audio->changing()) return now("a sound fading or starting its loop");
  soon(services_.host->next_change(), "the host");
  return c;
}

// ---- pointer ---------------------------------------------------------------------------------

namespace {
// Calls f on the object's components in turn and stops as soon as one call destroys the object or
// switches it off. A null object is accepted, so callers can pass an unresolved handle.
template <class F> void each_component(GameObject* o, F f) {
  if (!o) return;
  ObjectId id = o->id();
  World& w = o->world();
  for (size_t i = 0; i < o->components().size(); ++i) {
    if (!w.get(id) || !o->active()) return;
    f(o->components()[i].get());
  }
}
}  // namespace

// A dialog that answers the back key itself takes it before any behaviour sees it.
void World::route_back_to_dialog() {
  if (!input_.back_down()) return;
  GameObject* top = focus::top_modal(*this);
  UiModal* m = top ? top->get<UiModal>() : nullptr;
  if (!m || !m->on_back) return;
  input_.clear_back();
  m->on_back();
}

void World::dispatch_pointer() {
  glm::vec2 p = input_.pointer();
  bool down = input_.pointer_went_down(), up = input_.pointer_went_up(), held = input_.pointer_held();
  bool moved = p != last_pointer_;
  last_pointer_ = p;

  // The interface does not move under a resting pointer: test it again only when something changed.
  collect_frame_list();
  bool ui_changed = tree_version_ != ui_version_;
  ui_version_ = tree_version_;
  GameObject* under = (moved || down || up || ui_changed) ? hit_test_ui(p) : hovered_ui_.get();
  // A finger that lifts leaves the screen: nothing stays hovered under where it was.
  bool gone = input_.pointer_is_finger() && !held;
  GameObject* ui = gone ? nullptr : under;
  GameObject* old_hover = hovered_ui_.get();
  if (ui != old_hover) {
    each_component(old_hover, [](Component* c) { c->on_pointer_exit(); });
    hovered_ui_ = ui;
    each_component(ui, [](Component* c) { c->on_pointer_enter(); });
  }
  GameObject* hit = ui || gone ? nullptr : hit_test_world(p);
  if (input_.pointer_used()) focus::show(*this, false);

  if (down) {
    if (ui) {
      pressed_ui_ = ui;
      each_component(ui, [](Component* c) { c->on_pointer_down(); });
    } else if (hit) {
      pressed_ = hit;
      each_component(hit, [](Component* c) { c->on_press(); });
    }
  } else if (held && moved) {
    each_component(pressed_ui_.get(), [](Component* c) { c->on_drag(); });
    each_component(pressed_.get(), [](Component* c) { c->on_drag(); });
  }
  // Hover: every frame the pointer rests over a hit area.
  if (hit && hit->active()) each_component(hit, [](Component* c) { c->on_hover(); });
  if (up) {
    if (GameObject* pu = pressed_ui_.get()) {
      pressed_ui_ = ObjRef();
      each_component(pu, [](Component* c) { c->on_pointer_up(); });
      if (pu == under && get(pu->id())) each_component(pu, [](Component* c) { c->on_click(); });
    }
    if (GameObject* pw = pressed_.get()) {
      pressed_ = ObjRef();
      each_component(pw, [](Component* c) { c->on_release(); });
    }
  }
}

// Each extra finger gets the pointer's moments on what lies under it, with the pointer reading as
// that finger while they run. Ids come from the platform, lowest free first, so a finger keeps
// its id from touch-down to lift.
void World::dispatch_fingers() {
  auto& states = impl_->fingers;
  std::vector<Touch> touches = input_.extra_touches();
  // A finger gone without a word of its lifting still lets go of what it held.
  std::vector<Finger> lost;
  std::erase_if(states, [&](const Finger& f) {
    bool gone = std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.id == f.id; });
    if (gone) lost.push_back(f);
    return gone;
  });
  for (Finger& f : lost) {
    each_component(f.hovered_ui.get(), [](Component* c) { c->on_pointer_exit(); });
    each_component(f.pressed_ui.get(), [](Component* c) { c->on_pointer_up(); });
    each_component(f.pressed.get(), [](Component* c) { c->on_release(); });
  }
  for (const Touch& t : touches) {
    auto it = std::find_if(states.begin(), states.end(), [&](const Finger& f) { return f.id == t.id; });
    if (it == states.end()) it = states.insert(states.end(), Finger{t.id, {}, {}, {}});
    Finger f = *it;  // moments may add or drop fingers; work on a copy, store it after
    finger_moments(f, t);
    it = std::find_if(states.begin(), states.end(), [&](const Finger& s) { return s.id == t.id; });
    bool lifted = t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled;
    if (it != states.end()) {
      if (lifted) states.erase(it);
      else *it = f;
    }
  }
}

void World::finger_moments(Finger& f, const Touch& t) {
  Input::FingerScope scope(input_, t);
  bool lifted = t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled;
  GameObject* ui = lifted ? nullptr : hit_test_ui(t.position);
  if (ui != f.hovered_ui.get()) {
    each_component(f.hovered_ui.get(), [](Component* c) { c->on_pointer_exit(); });
    f.hovered_ui = ui;
    each_component(ui, [](Component* c) { c->on_pointer_enter(); });
  }
  GameObject* hit = ui || lifted ? nullptr : hit_test_world(t.position);
  if (t.phase == TouchPhase::began) {
    if (ui) {
      f.pressed_ui = ui;
      each_component(ui, [](Component* c) { c->on_pointer_down(); });
    } else if (hit) {
      f.pressed = hit;
      each_component(hit, [](Component* c) { c->on_press(); });
    }
  } else if (t.phase == TouchPhase::moved) {
    each_component(f.pressed_ui.get(), [](Component* c) { c->on_drag(); });
    each_component(f.pressed.get(), [](Component* c) { c->on_drag(); });
  }
  if (hit && hit->active()) each_component(hit, [](Component* c) { c->on_hover(); });
  if (!lifted) return;
  if (GameObject* pu = f.pressed_ui.get()) {
    f.pressed_ui = ObjRef();
    each_component(pu, [](Component* c) { c->on_pointer_up(); });
    // Lifted over the widget it pressed: the finger was over it on its last frame.
    if (get(pu->id()) && hit_test_ui(t.position) == pu) each_component(pu, [](Component* c) { c->on_click(); });
  }
  if (GameObject* pw = f.pressed.get()) {
    f.pressed = ObjRef();
    each_component(pw, [](Component* c) { c->on_release(); });
  }
}


GameObject* World::hit_test_ui(glm::vec2 screen) const {
  collect_frame_list();
  GameObject* best = nullptr;
  int best_order = 0;
  for (auto& t : ui_targets_) {
    if (!t.modal && (!t.rect->takes_pointer || !t.rect->contains_screen(screen))) continue;
    // Later in the tree draws on top; a higher canvas order wins over the tree order.
    if (!best || t.canvas_order >= best_order) best = &t.rect->object(), best_order = t.canvas_order;
  }
  return best;
}

GameObject* World::hit_test_world(glm::vec2 screen) const {
  Camera* cam = main_camera();
  if (!cam || hit_areas_.empty()) return nullptr;
  glm::vec2 wp = glm::vec2(cam->screen_to_world(screen));
  GameObject* best = nullptr;
  int best_order = 0;
  bool best_behind = true;
  for (auto& h : hit_areas_) {
    if (!h.area->contains_world(wp)) continue;
    int order = h.sprite ? h.sprite->order : 0;
    bool behind = h.area->behind;
    if (behind && best && !best_behind) continue;
    if (!best || (best_behind && !behind) || order >= best_order)
      best = &h.area->object(), best_order = order, best_behind = behind;
  }
  if (best && !best_behind) return best;
  if (GameObject* near = nearest_padded_hit(screen)) return near;
  return best;
}

// On a narrow screen a part of the gun drawn smaller than a finger still takes the finger that
// lands within its padded area. A part the finger is on always wins (above); among the padded
// ones the nearest centre does, so two small neighbours split the space between them.
GameObject* World::nearest_padded_hit(glm::vec2 screen) const {
  float least = min_touch();
  if (least <= 0.0f) return nullptr;
  GameObject* best = nullptr;
  float best_d = 0.0f;
  for (auto& h : hit_areas_) {
    if (h.area->behind) continue;
    glm::vec2 lo, hi;
    touch_box(*h.area, lo, hi);
    if (screen.x < lo.x || screen.x > hi.x || screen.y < lo.y || screen.y > hi.y) continue;
    float d = glm::length(screen - (lo + hi) * 0.5f);
    if (!best || d < best_d) best = &h.area->object(), best_d = d;
  }
  return best;
}

void World::touch_box(const HitArea& area, glm::vec2& lo, glm::vec2& hi) const {
  lo = glm::vec2(0.0f), hi = glm::vec2(0.0f);
  Camera* cam = main_camera();
  if (!cam) return;
  glm::mat4 m = area.shape_object().world_matrix();
  lo = glm::vec2(std::numeric_limits<float>::max()), hi = -lo;
  for (glm::vec2 corner : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f), glm::vec2(-0.5f, 0.5f), glm::vec2(0.5f, 0.5f)}) {
    glm::vec2 local = area.offset + corner * area.size;
    glm::vec2 p = cam->world_to_screen(glm::vec3(m * glm::vec4(local, 0.0f, 1.0f)));
    lo = glm::min(lo, p), hi = glm::max(hi, p);
  }
  glm::vec2 grow = glm::max(glm::vec2(min_touch()) - (hi - lo), glm::vec2(0.0f)) * 0.5f;
  lo -= grow, hi += grow;
}

GameObject* World::hit_test(glm::vec2 screen) const {
  if (GameObject* ui = hit_test_ui(screen)) return ui;
  return hit_test_world(screen);
}

Camera* World::main_camera() const {
  collect_frame_list();
  return main_camera_;
}

void World::set_screen_size(glm::ivec2 size) {
  // An empty size is ignored and the last one kept, so ui_scale() does not fall to zero.
  if (size.x <= 0 || size.y <= 0) return;
  screen_ = size;
}

// By height, so a wide screen keeps its layout; but never wider than a 4:3 screen of the same width
// would be laid out, so an upright phone's interface still fits across it.
float World::ui_scale() const {
  if (narrow()) return css_pixel() * kNarrowCssPerRef;
  return std::min(float(screen_.y) / 720.0f, float(screen_.x) / 960.0f);
}

bool World::narrow() const { return screen_.y > screen_.x || float(screen_.x) < kNarrowWidthCss * css_pixel(); }

float World::min_touch() const { return narrow() ? kMinTouchCss * css_pixel() : 0.0f; }

// Files once in stay in: from then on the platform is not asked again (in the browser each ask
// is a call into the page, several a frame).
float World::files_arrived() const {
  if (files_all_in_ || !services_.files_arrived) return 1.0f;
  float share = std::clamp(services_.files_arrived(), 0.0f, 1.0f);
  files_all_in_ = share >= 1.0f;
  return share;
}

SceneLoad* World::load_scene_async(std::string_view name) {
  auto l = std::make_unique<SceneLoad>();
  l->name = std::string(name);
  impl_->loads.push_back({std::move(l), {}, 0, false});
  return impl_->loads.back().load.get();
}

namespace {
// Every string in a stored tree, in order.
void list_strings(const nlohmann::json& j, std::deque<std::string>& out) {
  if (j.is_string()) out.push_back(j.get<std::string>());
  else if (j.is_array() || j.is_object())
    for (auto& v : j) list_strings(v, out);
}
}  // namespace

// One step of each background load. Reading its resources (the slow part: pictures and sounds
// are decoded on first use) is spread over frames with a small time budget each; the objects are
// built in a frame of their own, and appear in a later one.
void World::advance_loads() {
  constexpr double kReadAheadMs = 3.0;
  if (files_arrived() < 1.0f) return;  // a scene read now would find its files missing
  for (auto& p : impl_->loads) {
    SceneLoad& l = *p.load;
    if (l.done) continue;
    if (!p.parsed) {
      p.parsed = true;
      if (TemplatePtr scene = assets_->scene(l.name)) list_strings(scene->root, p.ahead);
    }
    auto start = std::chrono::steady_clock::now();
    while (!p.ahead.empty() &&
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() < kReadAheadMs) {
      std::string r = std::move(p.ahead.front());
      p.ahead.pop_front();
      ++p.read;
      read_ahead(r, p.ahead);
    }
    if (!p.ahead.empty()) {
      l.progress = std::max(l.progress, 0.8f * float(p.read) / float(p.read + p.ahead.size()));
      continue;
    }
    GameObject* holder = get(l.staged);
    if (!l.staged.generation) {
      holder = stage_scene(l.name);
      if (holder) l.staged = holder->id();
      l.progress = 0.8f;
    } else if (holder) {
      l.progress = 0.9f;
    }
    if (!holder) {
      l.failed = l.done = true;
      l.progress = 1.0f;
    } else if (l.progress >= 0.9f && l.allow_activation) {
      activate_staged(*holder, l.name);
      l.progress = 1.0f;
      l.done = true;
    }
  }
}

// A string of a scene that names a picture, sound, clip or template gets it loaded into the
// cache now; a template's own strings are queued in turn. Anything else is left alone.
void World::read_ahead(const std::string& r, std::deque<std::string>& more) {
  if (r.empty() || r.size() > 200) return;
  if (assets_->resolve("sprites/" + r, {".svg", ".png"})) assets_->sprite(r);
  else if (assets_->resolve("sounds/" + r, {".wav"})) assets_->sound(r);
  else if (assets_->resolve("clips/" + r, {".json"})) assets_->clip(r);
  else if (assets_->resolve("templates/" + r, {".json"}))
    if (TemplatePtr t = assets_->object_template(r)) list_strings(t->root, more);
}

}  // namespace engine
