/*
 * Samples keyed clips into object transforms and sprite renderers. Each engine step first moves
 * clip times and weights on, then gathers the tracks' values in a Blender, and only its commit
 * touches the objects. AnimationPlayer runs several clips at once and fades between them by
 * weight, while AnimStateMachine plays one state's clip at full weight and cuts from state to
 * state on bool parameters. Both reach their objects through an AnimBinding, which caches path
 * lookups; apply_clip poses an object once without that cache.
 */
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/internal/json_field.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"

namespace engine {
namespace {
using Property = AnimTrack::Property;

const char* property_name(Property p) {
  switch (p) {
    case Property::position: return "position";
    case Property::rotation: return "rotation";
    case Property::scale: return "scale";
    case Property::shown: return "shown";
    case Property::sprite: return "sprite";
  }
  return "?";
}

bool needs_renderer(Property p) { return p == Property::shown || p == Property::sprite; }

// Index of the last key at or before t; the first key when t lies before it.
size_t key_at(const std::vector<AnimKey>& keys, float t) {
  // Needs keys sorted by time. upper_bound gives the first key later than t, and the one before it
  // is the answer: with keys at 0, 1 and 2, t = 1 gives index 1. Of two keys at the same time the
  // later entry wins, which makes a jump possible.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.t; });
  return it == keys.begin() ? 0 : size_t(it - keys.begin()) - 1;
}

// Holds the first key before the track begins and the last one after it ends; between keys it is
// linear. From 0 at 1 s to 10 at 3 s, t = 1.5 gives f = 0.25 and the value 2.5. The keys must not
// be empty.
glm::vec3 sample_vec(const std::vector<AnimKey>& k, float t) {
  size_t i = key_at(k, t);
  if (i + 1 >= k.size() || t <= k[i].t) return k[i].v;
  float span = k[i + 1].t - k[i].t;
  float f = span > 0.0f ? (t - k[i].t) / span : 1.0f;
  return glm::mix(k[i].v, k[i + 1].v, f);
}

// Degrees are interpolated as written (a key from 0 to 270 turns the long way, as the designer
// keyed it); only blending between clips goes through quaternions.
glm::quat sample_rotation(const std::vector<AnimKey>& k, float t) {
  // A rotation key carries its angle in x alone and turns about the z axis.
  return glm::angleAxis(glm::radians(sample_vec(k, t).x), glm::vec3(0.0f, 0.0f, 1.0f));
}

// Accumulates the weighted poses of several clips per (object, property), then writes them.
// Weights that sum below 1 blend from the pose the object has now. One at a time per thread:
// the slots are scratch memory kept between frames so sampling does not allocate.
class Blender {
 public:
  // Clearing drops the pointers of an earlier use but keeps the vector's capacity, which is what
  // spares the allocation.
  Blender() : slots_(scratch()) { slots_.clear(); }

  void add(GameObject& obj, SpriteRenderer* sr, const AnimTrack& tr, float t, float w) {
    // Returning before a slot is made means that a slot reaching write has a weight above zero,
    // which the division there relies on.
    if (tr.keys.empty() || w <= 0.0f) return;
    Slot& s = slot(obj, sr, tr.property);
    switch (tr.property) {
      case Property::position:
      case Property::scale: {
        glm::vec3 v = sample_vec(tr.keys, t);
        // A track with fewer than three dimensions does not key z. The object's own z is put in at
        // the same weight, so it comes out of the average unchanged.
        if (tr.dims < 3) v.z = tr.property == Property::position ? obj.position.z : obj.scale.z;
        s.sum += w * v;
        s.w += w;
        break;
      }
      case Property::rotation: {
        glm::quat q = sample_rotation(tr.keys, t);
        // A running average: each new rotation pulls by its share of the weight so far. After
        // weights 0.5 and 0.5, a third clip of weight 1 gets 1 / 2 of the turn. The first one is
        // taken whole.
        s.rot = s.w <= 0.0f ? q : glm::slerp(s.rot, q, w / (s.w + w));
        s.w += w;
        break;
      }
      case Property::shown:
      case Property::sprite:
        // Flags and sprites cannot be mixed, so the heaviest clip wins and the earlier one keeps a
        // tie. Here s.w is the largest weight, not the sum. The step points into the clip's keys,
        // so the clip has to live until commit.
        if (w > s.w) s.step = &tr.keys[key_at(tr.keys, t)], s.w = w;
        break;
    }
  }

  void commit(World& world) {
    for (Slot& s : slots_) write(world, s);
    slots_.clear();
  }

 private:
  struct Slot {
    GameObject* obj;
    SpriteRenderer* sr;
    Property prop;
    glm::vec3 sum{0.0f};
    glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    float w = 0.0f;
    const AnimKey* step = nullptr;
  };

  Slot& slot(GameObject& obj, SpriteRenderer* sr, Property p) {
    // A linear search over the few slots of one frame. The reference returned holds only until the
    // next slot is added, since emplace_back may move the vector's contents.
    for (Slot& s : slots_)
      if (s.obj == &obj && s.prop == p) return s;
    return slots_.emplace_back(Slot{&obj, sr, p});
  }

  static std::vector<Slot>& scratch() {
    thread_local std::vector<Slot> slots;
    return slots;
  }

  static void write(World& world, const Slot& s) {
    // Fade weights that should add up to 1 can fall just short through rounding. From here up the
    // pose is written outright instead of leaving a trace of the old one.
    constexpr float kFull = 0.999f;
    switch (s.prop) {
      case Property::position:
      case Property::scale: {
        glm::vec3& field = s.prop == Property::position ? s.obj->position : s.obj->scale;
        // Dividing by the total makes an average whatever the weights sum to. Two clips of weight
        // 0.25 at x = 0 and x = 8 give sum 2, w 0.5 and v 4; the object then moves half the way
        // from its present x to 4.
        glm::vec3 v = s.sum / s.w;
        field = s.w >= kFull ? v : glm::mix(field, v, s.w);
        break;
      }
      case Property::rotation:
        s.obj->rotation = s.w >= kFull ? s.rot : glm::slerp(s.obj->rotation, s.rot, s.w);
        break;
      case Property::shown:
        // A flag or sprite changes only once its clip holds at least half the weight; below that
        // the object keeps what it shows.
        if (s.sr && s.step && s.w >= 0.5f) s.sr->shown = s.step->flag;
        break;
      case Property::sprite:
        if (s.sr && s.step && s.w >= 0.5f) {
          const std::string& want = s.step->sprite;
          // An empty name is a key that clears the sprite. Comparing paths first avoids an asset
          // lookup in each frame that shows the same sprite.
          if (want.empty()) s.sr->sprite = nullptr;
          else if (!s.sr->sprite || s.sr->sprite->path != want) s.sr->sprite = world.assets().sprite(want);
        }
        break;
    }
  }

  std::vector<Slot>& slots_;
};

// The clip's name for error texts: its file if known, else the place its path implies, else its
// own name in quotes.
std::string clip_file(const AnimClip& clip) {
  if (!clip.file.empty()) return clip.file;
  return clip.path.empty() ? "clip \"" + clip.name + "\"" : "clips/" + clip.path + ".json";
}

// The object track i lands on, or null (reported once) when the path or the renderer is missing.
GameObject* bound_target(AnimBinding& b, const AnimClip& clip, size_t i, GameObject& root, SpriteRenderer*& sr) {
  // A binding serves one clip at a time, told apart by address. Another clip resizes the three
  // lists to its track count and lets its errors be reported anew. The indexing below relies on
  // that count staying the same while the clip is bound.
  if (b.clip != &clip) {
    b.clip = &clip;
    b.targets.assign(clip.tracks.size(), ObjRef());
    b.renderers.assign(clip.tracks.size(), nullptr);
    b.reported.assign(clip.tracks.size(), 0);
  }
  const AnimTrack& tr = clip.tracks[i];
  GameObject* o = b.targets[i].get();
  if (!o) {
    // Runs again on each call while the target is missing, so an object that appears later is
    // picked up, though the error is logged once.
    o = root.find_path(tr.path);
    if (!o) {
      if (!b.reported[i])
        log_error(clip_file(clip) + ": no object at path \"" + tr.path + "\" under \"" + root.name() + "\" (" +
                  property_name(tr.property) + " track); the rest of the clip plays");
      b.reported[i] = 1;
      return nullptr;
    }
    b.targets[i] = o;
    // The cached renderer belonged to the previous object and must go with it, or the track would
    // write through an old pointer.
    b.renderers[i] = nullptr;
  }
  sr = nullptr;
  if (needs_renderer(tr.property)) {
    if (!b.renderers[i]) b.renderers[i] = o->get<SpriteRenderer>();
    sr = b.renderers[i];
    if (!sr) {
      if (!b.reported[i])
        log_error(clip_file(clip) + ": the object at path \"" + tr.path + "\" under \"" + root.name() +
                  "\" has no SpriteRenderer for the " + property_name(tr.property) + " track");
      b.reported[i] = 1;
      return nullptr;
    }
  }
  return o;
}

// A track without a target is passed over, and the others still contribute.
void add_clip(Blender& blend, AnimBinding& b, GameObject& root, const AnimClip& clip, float t, float w) {
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    SpriteRenderer* sr = nullptr;
    if (GameObject* o = bound_target(b, clip, i, root, sr)) blend.add(*o, sr, clip.tracks[i], t, w);
  }
}

void report_once(std::vector<std::string>& reported, const std::string& key, const std::string& text) {
  if (std::find(reported.begin(), reported.end(), key) != reported.end()) return;
  reported.push_back(key);
  log_error(text);
}
}  // namespace

// Looks up each target afresh and skips missing ones without a message. A weight below 1 blends
// from the objects' present pose, so repeated calls creep towards the clip; zero or less changes
// nothing.
void apply_clip(GameObject& root, const AnimClip& clip, float seconds, float weight) {
  Blender blend;
  for (const AnimTrack& tr : clip.tracks) {
    GameObject* o = root.find_path(tr.path);
    if (!o) continue;
    SpriteRenderer* sr = needs_renderer(tr.property) ? o->get<SpriteRenderer>() : nullptr;
    if (needs_renderer(tr.property) && !sr) continue;
    blend.add(*o, sr, tr, seconds, weight);
  }
  blend.commit(root.world());
}

// ---- AnimationPlayer -----------------------------------------------------------------------

AnimationPlayer::AnimationPlayer() { engine_step_ = true; }

void AnimationPlayer::on_create() {
  if (!play_on_start.empty()) play(play_on_start);
}

// States are made on first use of a name, from the first clip that bears it. Null entries in the
// clip list are skipped.
AnimationPlayer::State* AnimationPlayer::state(std::string_view name) {
  if (auto it = states_.find(name); it != states_.end()) return &it->second;
  for (const auto& c : clips)
    if (c && c->name == name) {
      State& s = states_[std::string(name)];
      s.clip = c;
      return &s;
    }
  return nullptr;
}

// The const form creates nothing, so for a clip not yet used the queries below answer with their
// defaults: not playing, speed 1, weight 0.
const AnimationPlayer::State* AnimationPlayer::state(std::string_view name) const {
  auto it = states_.find(name);
  return it == states_.end() ? nullptr : &it->second;
}

AnimationPlayer::State* AnimationPlayer::state_or_report(std::string_view name) {
  State* s = state(name);
  if (!s)
    report_once(reported_, std::string(name),
                "object \"" + object().name() + "\": the AnimationPlayer has no clip \"" + std::string(name) + "\"");
  return s;
}

bool AnimationPlayer::has(std::string_view name) const {
  if (state(name)) return true;
  return std::any_of(clips.begin(), clips.end(), [&](const AnimClipPtr& c) { return c && c->name == name; });
}

// Only a clip that ran to its end is rewound, to its start or, played backwards, to its last
// moment. Otherwise it goes on from its present time, so calling play on a running clip does not
// restart it.
void AnimationPlayer::start(State& s) {
  if (s.ended) s.time = s.speed >= 0.0f ? 0.0f : s.clip->length;
  s.ended = false;
  s.pose_due = false;
  s.playing = true;
}

void AnimationPlayer::play(std::string_view name) {
  State* s = state_or_report(name);
  if (!s) return;
  start(*s);
  // Full weight at once, with the other clips silenced. Those keep their time, so playing one
  // again later resumes it where it was cut off unless it had ended.
  s->weight = s->target = 1.0f;
  s->fade_rate = 0.0f;
  for (auto& [n, o] : states_)
    if (&o != s) o.playing = false, o.pose_due = false, o.weight = o.target = o.fade_rate = 0.0f;
}

void AnimationPlayer::cross_fade(std::string_view name, float fade_seconds) {
  if (fade_seconds <= 0.0f) return play(name);
  State* s = state_or_report(name);
  if (!s) return;
  if (!s->playing) s->weight = 0.0f;  // fade in from the pose the objects have now
  start(*s);
  s->target = 1.0f;
  // Weight per second: a fade of 0.25 s gives a rate of 4, and a step of 0.05 s moves the weight
  // by 0.2. A clip still playing keeps its present weight, so turning a fade round midway causes
  // no jump.
  s->fade_rate = 1.0f / fade_seconds;
  for (auto& [n, o] : states_) {
    if (&o == s) continue;
    o.target = 0.0f;
    // A clip that is not playing would not be advanced, so its weight could never fade; it is
    // zeroed here instead.
    if (o.playing) o.fade_rate = 1.0f / fade_seconds;
    else o.weight = o.fade_rate = 0.0f, o.pose_due = false;
  }
}

// The objects stay in the pose they have, since nothing is left to sample. Speeds are kept for the
// next play.
void AnimationPlayer::stop() {
  for (auto& [n, s] : states_) {
    s.playing = s.ended = s.pose_due = false;
    s.time = s.weight = s.target = s.fade_rate = 0.0f;
  }
}

void AnimationPlayer::stop(std::string_view name) {
  if (State* s = state(name)) {
    s->playing = s->ended = s->pose_due = false;
    s->time = s->weight = s->target = s->fade_rate = 0.0f;
  }
}

bool AnimationPlayer::is_playing() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& kv) { return kv.second.playing; });
}

// A finished clip whose last pose is still to be written counts as a change, although is_playing
// already says no.
bool AnimationPlayer::changing() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& kv) { return kv.second.playing || kv.second.pose_due; });
}

bool AnimationPlayer::is_playing(std::string_view name) const {
  const State* s = state(name);
  return s && s->playing;
}

void AnimationPlayer::set_speed(std::string_view name, float speed) {
  if (State* s = state_or_report(name)) s->speed = speed;
}

float AnimationPlayer::speed(std::string_view name) const {
  const State* s = state(name);
  return s ? s->speed : 1.0f;
}

void AnimationPlayer::set_normalized_time(std::string_view name, float t) {
  State* s = state_or_report(name);
  if (!s) return;
  // Only a clip that does not loop is held within 0 to 1. A looping one is wrapped by the next
  // advance: 1.25 on a 2 s clip is 2.5 s, which becomes 0.5 s plus the step.
  if (!s->clip->loop) t = std::clamp(t, 0.0f, 1.0f);
  s->time = t * s->clip->length;
  // Without this the next play would rewind the clip and lose the time just set. Setting the time
  // neither starts the clip nor poses the objects.
  s->ended = false;
}

float AnimationPlayer::normalized_time(std::string_view name) const {
  const State* s = state(name);
  return s && s->clip->length > 0.0f ? s->time / s->clip->length : 0.0f;
}

float AnimationPlayer::weight(std::string_view name) const {
  const State* s = state(name);
  return s ? s->weight : 0.0f;
}

void AnimationPlayer::advance(State& s, float dt) {
  if (s.fade_rate > 0.0f) {
    float step = s.fade_rate * dt;
    // min and max stop the weight exactly on the target, which makes the equality test below
    // reliable.
    s.weight = s.weight < s.target ? std::min(s.target, s.weight + step) : std::max(s.target, s.weight - step);
    if (s.weight == s.target) s.fade_rate = 0.0f;
    if (s.weight <= 0.0f && s.target <= 0.0f) {
      s.playing = false;  // faded out
      return;
    }
  }
  const float len = s.clip->length;
  s.time += dt * s.speed;
  if (s.clip->loop && len > 0.0f) {
    // fmod keeps the sign of the time, so backwards play needs the correction: -0.25 in a 2 s clip
    // becomes 1.75.
    s.time = std::fmod(s.time, len);
    if (s.time < 0.0f) s.time += len;
    return;
  }
  // Which end counts depends on the direction; speed 0 is treated as forwards. A looping clip
  // without length also gets here and ends on its first step.
  bool at_end = s.speed >= 0.0f ? s.time >= len : s.time <= 0.0f;
  if (!at_end) return;
  s.time = std::clamp(s.time, 0.0f, len);
  s.playing = false;
  s.ended = true;
  // With playing now false, sample would pass over the clip and its final pose would never be
  // written.
  s.pose_due = true;
  // A finished clip is no longer advanced, so a fade cut short at 0.6 would stay there for good.
  if (s.target > 0.0f) {
    // The clip being faded to has finished: its last pose is the one to hold, whole.
    s.weight = s.target;
    s.fade_rate = 0.0f;
    for (auto& [n, o] : states_)
      if (&o != &s && o.target <= 0.0f) o.playing = o.pose_due = false, o.weight = o.fade_rate = 0.0f;
  }
}

void AnimationPlayer::sample() {
  Blender blend;
  for (auto& [n, s] : states_) {
    // Clips at zero weight are skipped, so a fade in its first moment leaves the objects
    // untouched.
    if (!(s.playing || s.pose_due) || s.weight <= 0.0f) continue;
    add_clip(blend, s.binding, object(), *s.clip, s.time, s.weight);
    s.pose_due = false;
  }
  blend.commit(world());
}

// All clips advance before any is sampled, because one that ends can change the weights of the
// others.
void AnimationPlayer::on_engine_step(float game_dt, float) {
  for (auto& [n, s] : states_)
    if (s.playing) advance(s, game_dt);
  sample();
}

// ---- AnimStateMachine ----------------------------------------------------------------------

AnimStateMachine::AnimStateMachine() { engine_step_ = true; }

const AnimStateMachine::StateDef* AnimStateMachine::find(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

void AnimStateMachine::on_create() {
  auto where = "object \"" + object().name() + "\": AnimStateMachine: ";
  // Bad names are reported at creation but the transitions stay in the list. One that leads to an
  // unknown state changes nothing when it fires.
  for (const auto& t : transitions) {
    if (t.from != "*" && !find(t.from)) log_error(where + "a transition starts at the unknown state \"" + t.from + "\"");
    if (!find(t.to)) log_error(where + "a transition leads to the unknown state \"" + t.to + "\"");
  }
  // Without a start state the first in the list is used. A start state that is named but unknown
  // leaves the machine in no state until play or a transition enters one.
  const StateDef* first = start_state.empty() ? (states.empty() ? nullptr : &states.front()) : find(start_state);
  if (!start_state.empty() && !first) log_error(where + "no start state \"" + start_state + "\"");
  if (first) enter(*first, 0.0f);
}

void AnimStateMachine::enter(const StateDef& s, float normalized_time) {
  current_ = s.name;
  float len = s.clip ? s.clip->length : 0.0f;
  time_ = std::clamp(normalized_time, 0.0f, 1.0f) * len;
  // Forces the next step to write the pose even when the time does not move, as at speed 0.
  dirty_ = true;
}

void AnimStateMachine::set_bool(std::string_view parameter, bool value) {
  if (auto it = params_.find(parameter); it != params_.end()) it->second = value;
  else params_.emplace(std::string(parameter), value);
}

// A parameter never set reads as false, so a transition waiting for false can fire before anyone
// sets it.
bool AnimStateMachine::get_bool(std::string_view parameter) const {
  auto it = params_.find(parameter);
  return it != params_.end() && it->second;
}

void AnimStateMachine::play(std::string_view name, float normalized_time) {
  if (const StateDef* s = find(name)) return enter(*s, normalized_time);
  report_once(reported_, std::string(name),
              "object \"" + object().name() + "\": the AnimStateMachine has no state \"" + std::string(name) + "\"");
}

float AnimStateMachine::normalized_time() const {
  const StateDef* s = find(current_);
  return s && s->clip && s->clip->length > 0.0f ? time_ / s->clip->length : 0.0f;
}

void AnimStateMachine::follow_transitions() {
  for (const auto& t : transitions) {
    // List order is priority, since the first match ends the search. "*" leaves out the state it
    // leads to; otherwise that state would be entered again each frame and stay at its start.
    bool from_here = t.from == current_ || (t.from == "*" && t.to != current_);
    if (!from_here || get_bool(t.parameter) != t.value) continue;
    if (const StateDef* to = find(t.to)) enter(*to, 0.0f);
    return;  // one transition per frame, so a chain cannot spin
  }
}

// Tells without side effects whether the next step has something to do, so its conditions must be
// kept in line with follow_transitions and on_engine_step.
bool AnimStateMachine::changing() const {
  if (!enabled) return false;
  if (dirty_ || !was_enabled_) return true;
  for (const auto& t : transitions)
    if ((t.from == current_ || (t.from == "*" && t.to != current_)) && get_bool(t.parameter) == t.value) return true;
  const StateDef* s = find(current_);
  if (!s || !s->clip || speed == 0.0f || s->clip->length <= 0.0f) return false;
  if (s->loop) return true;
  return speed > 0.0f ? time_ < s->clip->length : time_ > 0.0f;  // not yet held at its end
}

void AnimStateMachine::on_engine_step(float game_dt, float) {
  if (!enabled) {
    was_enabled_ = false;
    return;
  }
  // Other code may have moved the objects while the machine was off, so the pose is written again
  // even if the time stands still.
  if (!was_enabled_) was_enabled_ = true, dirty_ = true;
  // Done before the time moves, so a state entered here already advances by this frame's step.
  follow_transitions();
  const StateDef* s = find(current_);
  if (!s || !s->clip) return;
  const float len = s->clip->length, before = time_;
  time_ += game_dt * speed;
  if (s->loop && len > 0.0f) {
    time_ = std::fmod(time_, len);
    if (time_ < 0.0f) time_ += len;
  } else {
    time_ = std::clamp(time_, 0.0f, len);  // a finished state holds its end (or its start, backwards)
  }
  // A state held at its end writes nothing more, which leaves its objects free for other code to
  // move.
  if (time_ == before && !dirty_) return;
  dirty_ = false;
  Blender blend;
  add_clip(blend, binding_, object(), *s->clip, time_, 1.0f);
  blend.commit(world());
}

// ---- registration --------------------------------------------------------------------------

template <> struct FieldCodec<AnimStateMachine::StateDef> {
  static const char* type_name() { return "state"; }
  static bool load(AnimStateMachine::StateDef& f, const FieldData& data, LoadContext& ctx, std::string& err) {
    const nlohmann::json& j = JsonField::json(data);
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
      return err = "expected { \"name\": ..., \"clip\": ..., \"loop\": ... }", false;
    // Unknown fields are refused, so a misspelt one is reported instead of ignored. The comma
    // expression stores the message in err and returns false.
    for (auto& [key, v] : j.items())
      if (key != "name" && key != "clip" && key != "loop") return err = "a state has no field \"" + key + "\"", false;
    f.name = j["name"].get<std::string>();
    if (j.contains("clip") && !FieldCodec<AnimClipPtr>::load(f.clip, JsonField::of(j["clip"]), ctx, err))
      return err = "state \"" + f.name + "\": " + err, false;
    // The clip's own setting is the default and an explicit "loop" overrides it, so the clip has
    // to be loaded first. A state without a clip is allowed and does not loop by default.
    f.loop = f.clip && f.clip->loop;
    if (j.contains("loop")) {
      if (!j["loop"].is_boolean()) return err = "state \"" + f.name + "\": \"loop\" must be true or false", false;
      f.loop = j["loop"].get<bool>();
    }
    return true;
  }
  static std::string show(const AnimStateMachine::StateDef& s) { return s.name; }
};

template <> struct FieldCodec<AnimStateMachine::Transition> {
  static const char* type_name() { return "transition"; }
  static bool load(AnimStateMachine::Transition& f, const FieldData& data, LoadContext&, std::string& err) {
    const nlohmann::json& j = JsonField::json(data);
    auto text = [&](const char* key) { return j.contains(key) && j[key].is_string(); };
    // The object test comes first, since the fields can only be looked up in an object.
    if (!j.is_object() || !text("from") || !text("to") || !text("when"))
      return err = "expected { \"from\": state or \"*\", \"to\": state, \"when\": parameter, \"value\": bool }", false;
    for (auto& [key, v] : j.items())
      if (key != "from" && key != "to" && key != "when" && key != "value")
        return err = "a transition has no field \"" + key + "\"", false;
    f.from = j["from"].get<std::string>();
    f.to = j["to"].get<std::string>();
    f.parameter = j["when"].get<std::string>();
    // Leaving "value" out means the transition fires when its parameter is true.
    f.value = true;
    if (j.contains("value")) {
      if (!j["value"].is_boolean()) return err = "\"value\" must be true or false", false;
      f.value = j["value"].get<bool>();
    }
    return true;
  }
  static std::string show(const AnimStateMachine::Transition& t) {
    return t.from + "->" + t.to + " when " + t.parameter + (t.value ? "" : " is false");
  }
};

namespace {
// An operation taking a clip or state name, for scene bindings and the script runner.
template <class T>
std::function<void(T&, const Value&)> named_op(const char* op, void (*fn)(T&, const std::string&)) {
  // The op pointer is captured, not its text, so it must outlive the operation; the callers pass
  // literals. An argument that is not a name is reported and fn is not called.
  return [fn, op](T& c, const Value& v) {
    std::string name;
    if (!value_as(v, name)) return op_argument_error(c, op, v);
    fn(c, name);
  };
}
}  // namespace

SALVO_CLASS(AnimationPlayer) {
  c.field("clips", &AnimationPlayer::clips);
  c.field("play_on_start", &AnimationPlayer::play_on_start);
  c.op("play", named_op<AnimationPlayer>("play", [](AnimationPlayer& p, const std::string& n) { p.play(n); }));
  // Only the name comes from the scene; the fade length is the method's default.
  c.op("cross_fade", named_op<AnimationPlayer>("cross_fade", [](AnimationPlayer& p, const std::string& n) { p.cross_fade(n); }));
  // The argument is ignored and all clips stop.
  c.op("stop", std::function<void(AnimationPlayer&, const Value&)>([](AnimationPlayer& p, const Value&) { p.stop(); }));
}

SALVO_CLASS(AnimStateMachine) {
  c.field("states", &AnimStateMachine::states);
  c.field("transitions", &AnimStateMachine::transitions);
  c.field("start_state", &AnimStateMachine::start_state);
  c.field("speed", &AnimStateMachine::speed);
  c.field("enabled", &AnimStateMachine::enabled);
  c.op("play", named_op<AnimStateMachine>("play", [](AnimStateMachine& m, const std::string& n) { m.play(n); }));
}

}  // namespace engine
