/*
 * Decides which widget the keys work on, and holds the dialog, key hint and row components. The
 * focus lives in the World's FocusState: the widget, the spot where it stood and whether the ring
 * shows. Dialogs swap the widget as they open and close without checking it; pick checks it on the
 * next use and finds a replacement if it cannot be reached. A candidate must pass reachable, which
 * relies on the pointer's own hit test, so keys and pointer agree on what is covered.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace engine {

SALVO_CLASS(UiModal) {
  c.field("dim", &UiModal::dim);
  c.field("first_focus", &UiModal::first_focus);
}

SALVO_CLASS(UiSteer) {
  c.field("left", &UiSteer::left);
  c.field("right", &UiSteer::right);
  c.field("home", &UiSteer::home);
}

SALVO_CLASS(UiKeyHint) {}

UiKeyHint::UiKeyHint() { engine_step_ = true; }

void UiKeyHint::on_engine_step(float, float) {
  if (!world().input().touch_seen()) return;
  // Hides the label alone and leaves the object active. It runs every step, so a label shown again
  // later is hidden again.
  if (auto* t = object().get<UiText>(); t && t->shown) t->shown = false;
}

SALVO_CLASS(UiRow) {}

UiRow::UiRow() { engine_step_ = true; }

void UiRow::on_engine_step(float, float) {
  // Positions are taken once, hidden children included, because layout overwrites them; reading
  // them again would take a closed-up row for the original. Children added later are not laid out.
  if (!recorded_) {
    recorded_ = true;
    for (GameObject* c : object().children())
      if (auto* r = c->get<UiRect>()) members_.push_back({c, r->anchor_min, r->anchored_position});
  }
  std::vector<bool> shown;
  for (const Member& m : members_) shown.push_back(m.object && m.object->active_self());
  // shown_ starts empty, so a row with members is laid out on its first step.
  if (shown == shown_) return;
  shown_ = std::move(shown);
  layout();
}

void UiRow::layout() {
  std::vector<bool> done(members_.size(), false);
  for (size_t i = 0; i < members_.size(); ++i) {
    if (done[i]) continue;
    std::vector<size_t> row;
    for (size_t j = i; j < members_.size(); ++j)
      if (!done[j] && members_[j].anchor == members_[i].anchor && std::fabs(members_[j].at.y - members_[i].at.y) < 0.5f)
        row.push_back(j), done[j] = true;
    // One member has no spacing, and the division below would be by zero.
    if (row.size() < 2) continue;
    std::sort(row.begin(), row.end(), [this](size_t a, size_t b) { return members_[a].at.x < members_[b].at.x; });
    float lo = members_[row.front()].at.x, hi = members_[row.back()].at.x;
    // Spacing comes from all members, hidden ones too. For members at 0, 100 and 200 it is 100
    // around a middle of 100; with one hidden, the other two stand at 50 and 150.
    float spacing = (hi - lo) / float(row.size() - 1), middle = (lo + hi) * 0.5f;
    std::vector<size_t> visible;
    for (size_t k : row)
      if (shown_[k]) visible.push_back(k);
    for (size_t n = 0; n < visible.size(); ++n)
      if (GameObject* o = members_[visible[n]].object.get())
        o->get<UiRect>()->anchored_position.x = middle + (float(n) - float(visible.size() - 1) * 0.5f) * spacing;
  }
}

void UiModal::on_activate() {
  World::FocusState& f = world().focus_state();
  // The dialog catches the pointer everywhere; its own rect need not say so.
  if (auto* r = object().get<UiRect>()) r->takes_pointer = true;
  // Saved before it is overwritten. Each dialog keeps its own, so stacked dialogs hand the focus
  // back one at a time as they close from the top.
  return_focus_ = f.widget;
  f.widget = first_focus;
  // The old spot lies behind the dialog and must not steer the choice of a widget inside it.
  f.spot.reset();
}

void UiModal::on_deactivate() {
  World::FocusState& f = world().focus_state();
  GameObject* now = f.widget.get();
  // Only the focus inside this dialog (or none) goes back; a dialog opened over it keeps its own.
  bool ours = !now;
  for (const GameObject* p = now; p && !ours; p = p->parent()) ours = p == &object();
  if (ours) f.widget = return_focus_, f.spot.reset();
  return_focus_ = ObjRef();
}

namespace focus {
namespace {

bool under(const GameObject& o, const GameObject& top) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &top) return true;
  return false;
}

bool inside(const GameObject& o, const GameObject* scope) { return !scope || under(o, *scope); }

glm::vec2 centre(const GameObject& o) {
  glm::vec2 lo{0.0f}, hi{0.0f};
  if (auto* r = o.get<UiRect>()) r->screen_rect(lo, hi);
  return (lo + hi) * 0.5f;
}

glm::vec2 size(const GameObject& o) {
  glm::vec2 lo{0.0f}, hi{0.0f};
  if (auto* r = o.get<UiRect>()) r->screen_rect(lo, hi);
  return hi - lo;
}

// A widget the pointer could press now: shown on the screen and the topmost thing at its centre.
bool reachable(World& world, GameObject& o, const GameObject* scope) {
  // The cheap tests come first; the hit test at the end goes through all pointer targets.
  if (!o.active() || !is_widget(o) || !inside(o, scope)) return false;
  auto* r = o.get<UiRect>();
  if (!r || !r->takes_pointer) return false;
  glm::vec2 lo, hi, screen = glm::vec2(world.screen_size());
  r->screen_rect(lo, hi);
  if (hi.x <= lo.x || hi.y <= lo.y || hi.x <= 0.0f || hi.y <= 0.0f || lo.x >= screen.x || lo.y >= screen.y) return false;
  // The centre is clamped so that a widget partly off the screen is tested at a point on it: a
  // centre at x = -20 is tested at 0. Anything else on top there, an open dialog included, makes
  // the widget unreachable.
  return world.hit_test_ui(glm::clamp((lo + hi) * 0.5f, glm::vec2(0.0f), screen - 1.0f)) == &o;
}

}  // namespace

bool is_widget(const GameObject& o) {
  // When an object has a button, the button alone decides, even with a toggle or slider beside it.
  if (const auto* b = o.get<UiButton>()) return b->interactable && b->focusable;
  return o.get<UiToggle>() || o.get<UiSlider>();
}

// Drawing order: the tree, parents first, a root's canvas order over the tree order.
GameObject* top_modal(World& world) {
  GameObject* top = nullptr;
  int top_order = 0;
  std::vector<std::pair<GameObject*, int>> stack;
  for (auto it = world.roots().rbegin(); it != world.roots().rend(); ++it) {
    auto* r = (*it)->get<UiRect>();
    stack.push_back({*it, r ? r->order : 0});
  }
  while (!stack.empty()) {
    auto [o, order] = stack.back();
    stack.pop_back();
    if (!o->active()) continue;
    // On equal order the later dialog wins, the same tie rule as in hit_test_ui.
    if (o->get<UiModal>() && (!top || order >= top_order)) top = o, top_order = order;
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back({*it, order});
  }
  return top;
}

std::vector<GameObject*> widgets(World& world) {
  GameObject* scope = top_modal(world);
  std::vector<GameObject*> out;
  std::vector<GameObject*> stack(world.roots().rbegin(), world.roots().rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->active()) continue;
    if (reachable(world, *o, scope)) out.push_back(o);
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
  }
  return out;
}

namespace {
GameObject* take(World& world, GameObject* o) {
  World::FocusState& f = world.focus_state();
  f.widget = o;
  // Remembered while the widget can still be measured, for pick to search from once it is covered
  // or hidden.
  if (o) f.spot = centre(*o);
  return o;
}
}  // namespace

// A focus that lost its widget (a page turned, an overlay covered it) goes to the widget nearest
// to where it was, so the keys carry on from there.
namespace {
GameObject* pick(World& world, bool keep) {
  World::FocusState& f = world.focus_state();
  GameObject* scope = top_modal(world);
  GameObject* was = f.widget.get();
  // Tried in order: the present widget, the dialog's first_focus, a carousel's home, the widget
  // nearest the old spot, the first in the tree. With keep the choice is stored, and even an
  // unchanged widget has its spot refreshed in case it moved; without keep the focus state is left
  // alone.
  if (was && reachable(world, *was, scope)) return keep ? take(world, was) : was;
  // A widget that went with its scene leaves no place to carry on from.
  std::optional<glm::vec2> spot = was ? f.spot : std::nullopt;
  if (scope)
    if (GameObject* first = scope->get<UiModal>()->first_focus.get(); first && reachable(world, *first, scope))
      return keep ? take(world, first) : first;
  for (UiSteer* st : world.all_of<UiSteer>())
    if (inside(st->object(), scope))
      for (const ObjRef& h : st->home)
        if (GameObject* o = h.get(); o && reachable(world, *o, scope)) return keep ? take(world, o) : o;
  std::vector<GameObject*> all = widgets(world);
  if (all.empty()) return keep ? take(world, nullptr) : nullptr;
  GameObject* best = all.front();
  if (spot) {
    float best_d = std::numeric_limits<float>::max();
    for (GameObject* o : all)
      if (float d = glm::distance(centre(*o), *spot); d < best_d) best = o, best_d = d;
  }
  return keep ? take(world, best) : best;
}

}  // namespace

GameObject* current(World& world) { return pick(world, true); }
GameObject* peek(World& world) { return pick(world, false); }

bool move(World& world, glm::vec2 direction) {
  GameObject* from = current(world);
  // Normalizing a zero direction would give NaN.
  if (!from || direction == glm::vec2(0.0f)) return false;
  glm::vec2 d = glm::normalize(direction), at = centre(*from);
  // Half a widget's depth along the direction: the gap between two is edge to edge, so the next
  // row counts as next however tall its buttons are.
  auto depth = [&d](const GameObject& o) { return glm::dot(glm::abs(d), size(o)) * 0.5f; };
  GameObject* best = nullptr;
  float best_score = std::numeric_limits<float>::max();
  for (GameObject* o : widgets(world)) {
    if (o == from) continue;
    glm::vec2 v = centre(*o) - at;
    float along = glm::dot(v, d);
    // Drops what lies behind or level with the present widget; a pixel of slack absorbs rounding.
    if (along <= 1.0f) continue;
    float across = std::fabs(v.x * d.y - v.y * d.x);
    // Within a cone of about 70 degrees either side of the direction.
    if (across > 3.0f * along) continue;
    // For example, moving down from a button 40 high to one 80 high whose centre is 100 below
    // leaves a gap of 100 - 20 - 40 = 40. Standing 30 to the side adds 15, for a score of 55; the
    // lowest score wins.
    float gap = std::max(0.0f, along - depth(*from) - depth(*o));
    float score = gap + 0.5f * across;
    if (score < best_score) best = o, best_score = score;
  }
  // With no candidate the focus stays on the widget it started from.
  if (best) take(world, best);
  return best != nullptr;
}

// Does not check that the widget can be reached; the next current() replaces it if it cannot.
void set(World& world, GameObject* widget) { take(world, widget); }

void lose(World& world) {
  world.focus_state().widget = ObjRef();
  world.focus_state().spot.reset();
}

UiSteer* steer_of(GameObject* widget) {
  for (GameObject* o = widget; o; o = o->parent()) {
    // Looked for before the dialog test, so a carousel on the dialog's own object still counts,
    // while one outside the dialog does not.
    if (auto* st = o->get<UiSteer>()) return st;
    if (o->get<UiModal>()) return nullptr;
  }
  return nullptr;
}

bool shown(const World& world) { return world.focus_state().ring; }
void show(World& world, bool on) { world.focus_state().ring = on; }

}  // namespace focus
}  // namespace engine
