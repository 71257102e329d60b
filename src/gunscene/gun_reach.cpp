/*
 * Measures a gun by walking its object tree and merging sprite bounds into one box. For the reach,
 * each feed clip is applied at its end, the whole gun is measured again, and the feed is put back
 * from a snapshot before the next clip. The corners mean nothing until a first sprite is found, so
 * a flag travels with them and becomes the return value.
 */
#include "gunscene/gun_reach.h"

#include <vector>

#include "engine/animation.h"
#include "engine/render.h"
#include "engine/scene.h"

namespace gunscene {

namespace {

// The first box replaces lo and hi, which may be uninitialised. Later ones widen them: (0,0)-(2,1)
// grown by (1,-1)-(3,0) gives (0,-1)-(3,1).
void grow(glm::vec2 a, glm::vec2 b, glm::vec2& lo, glm::vec2& hi, bool& any) {
  lo = any ? glm::min(lo, a) : a, hi = any ? glm::max(hi, b) : b, any = true;
}

void visit_drawn(const engine::GameObject& o, glm::vec2& lo, glm::vec2& hi, bool& any) {
  // An inactive object hides its whole subtree. Parents above the starting root are not checked.
  if (!o.active_self()) return;
  for (auto* r : o.get_all<engine::SpriteRenderer>()) {
    if (!r->shown || !r->sprite) continue;
    glm::vec2 a, b;
    r->bounds(a, b);
    grow(a, b, lo, hi, any);
  }
  for (const engine::GameObject* c : o.children()) visit_drawn(*c, lo, hi, any);
}

engine::GameObject* find_below(engine::GameObject& root, const char* name) {
  for (engine::GameObject* c : root.children()) {
    if (c->name() == name) return c;
    if (engine::GameObject* deeper = find_below(*c, name)) return deeper;
  }
  return nullptr;
}

// What a clip may change under the feed, kept so the feed can be put back after a trial pose.
class PoseSnapshot {
 public:
  explicit PoseSnapshot(engine::GameObject& root) { take(root); }
  void restore() const {
    for (const Placed& p : placed_) p.o->position = p.position, p.o->rotation = p.rotation, p.o->scale = p.scale;
    for (const Look& l : looks_) l.r->shown = l.shown, l.r->sprite = l.sprite;
  }

 private:
  // Raw pointers: the feed's objects and renderers must outlive the snapshot.
  struct Placed {
    engine::GameObject* o;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
  };
  struct Look {
    engine::SpriteRenderer* r;
    bool shown;
    engine::SpritePtr sprite;
  };
  void take(engine::GameObject& o) {
    placed_.push_back({&o, o.position, o.rotation, o.scale});
    for (auto* r : o.get_all<engine::SpriteRenderer>()) looks_.push_back({r, r->shown, r->sprite});
    for (engine::GameObject* c : o.children()) take(*c);
  }
  std::vector<Placed> placed_;
  std::vector<Look> looks_;
};

// Every clip an animation component under the feed plays, with the object it plays on.
void feed_clips(engine::GameObject& o, std::vector<std::pair<engine::GameObject*, const engine::AnimClip*>>& out) {
  for (auto* m : o.get_all<engine::AnimStateMachine>())
    for (const auto& s : m->states)
      if (s.clip) out.emplace_back(&o, s.clip.get());
  for (auto* p : o.get_all<engine::AnimationPlayer>())
    for (const auto& c : p->clips)
      if (c) out.emplace_back(&o, c.get());
  for (engine::GameObject* c : o.children()) feed_clips(*c, out);
}

}  // namespace

bool drawn_bounds(const engine::GameObject& root, glm::vec2& lo, glm::vec2& hi) {
  bool any = false;
  visit_drawn(root, lo, hi, any);
  return any;
}

bool reach_bounds(engine::GameObject& gun, glm::vec2& lo, glm::vec2& hi) {
  bool any = drawn_bounds(gun, lo, hi);
  engine::GameObject* feed = find_below(gun, "clip");
  if (!feed) return any;
  std::vector<std::pair<engine::GameObject*, const engine::AnimClip*>> clips;
  feed_clips(*feed, clips);
  if (clips.empty()) return any;
  PoseSnapshot as_it_was(*feed);
  for (const auto& [owner, clip] : clips) {
    engine::apply_clip(*owner, *clip, clip->length, 1.0f);
    glm::vec2 a, b;
    if (drawn_bounds(gun, a, b)) grow(a, b, lo, hi, any);
    // Restored inside the loop, so a part the next clip does not move is measured in its present
    // pose, not where the previous clip left it.
    as_it_was.restore();
  }
  return any;
}

}  // namespace gunscene
