#pragma once
// Keyframe clips on child paths and the two ways to play them.
//
// Clip file (clips/<path>.json):
//   { "name": "mg4recoil", "length": 0.12, "loop": false,
//     "tracks": [ { "path": "body", "property": "position" | "rotation" | "scale" | "shown" | "sprite",
//                   "keys": [ { "t": 0, "v": [x, y] | degrees | true | "sprite/path" }, ... ] } ] }
// "" is the animated object itself. position/scale keys take 2 or 3 numbers; rotation is degrees
// about z; shown and sprite are steps (no blend).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/scene.h"

namespace engine {

struct AnimKey {
  float t = 0.0f;
  glm::vec3 v{0.0f};     // position, scale (x, y, z), rotation (x = degrees)
  bool flag = false;     // shown
  std::string sprite;    // sprite swap
};
struct AnimTrack {
  std::string path;
  enum class Property { position, rotation, scale, shown, sprite } property = Property::position;
  std::vector<AnimKey> keys;  // sorted by t
  int dims = 3;               // position/scale keys given with 2 numbers leave z alone
};
struct AnimClip {
  std::string name;
  float length = 0.0f;
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::string path;  // resource path it was loaded from ("" for clips made in code)
  std::string file;  // the file, for error texts
};

class SpriteRenderer;

// Where one clip's tracks land in one object tree: resolved on first use, kept as handles so a
// destroyed target is noticed; a missing path is reported once.
struct AnimBinding {
  const AnimClip* clip = nullptr;
  std::vector<ObjRef> targets;            // one per track
  std::vector<SpriteRenderer*> renderers;  // for shown/sprite tracks, valid while the target lives
  std::vector<char> reported;
};

// The animation player: clips by name on an object.
class AnimationPlayer : public Component {
 public:
  AnimationPlayer();
  std::vector<AnimClipPtr> clips;  // designer-set; looked up by clip name
  std::string play_on_start;       // a clip played when the object is created, "" none

  bool has(std::string_view clip) const;
  // Plays from where the clip stands (restarts if it ended); the other clips stop at once.
  // A clip that is not looping stops at its end (its start when the speed is negative) and its
  // last pose stays until something else moves the objects.
  void play(std::string_view clip);
  // Fades the clip in and every other clip out over fade_seconds, from the pose the objects have
  // now. A clip that ends inside its fade holds its own last pose, whole.
  void cross_fade(std::string_view clip, float fade_seconds = 0.3f);
  void stop();  // every clip; each goes back to time 0, the objects keep their pose
  void stop(std::string_view clip);
  bool is_playing() const;
  bool is_playing(std::string_view clip) const;
  // Per-clip state, as the game logic sets it before playing.
  void set_speed(std::string_view clip, float speed);
  float speed(std::string_view clip) const;
  void set_normalized_time(std::string_view clip, float t);
  float normalized_time(std::string_view clip) const;
  float weight(std::string_view clip) const;  // current blend weight 0..1
  // Evaluates now (the World does it every frame after the frame steps).
  void sample();
  void on_create() override;
  void on_engine_step(float game_dt, float real_dt) override;
  bool changing() const override;  // a clip plays or fades, or a pose is still to be applied

 private:
  struct State {
    AnimClipPtr clip;
    float time = 0.0f, speed = 1.0f, weight = 0.0f, target = 0.0f, fade_rate = 0.0f;
    bool playing = false;
    bool ended = false;       // a non-looping clip reached its end and holds the pose there
    bool pose_due = false;    // its final pose is still to be applied
    AnimBinding binding;
  };
  State* state(std::string_view clip);
  const State* state(std::string_view clip) const;
  State* state_or_report(std::string_view clip);
  void start(State& s);
  void advance(State& s, float dt);
  std::map<std::string, State, std::less<>> states_;
  std::vector<std::string> reported_;
};

// The state machine: named states (each a clip), bool parameters with transitions, a speed.
//   states: [{ "name": "idle", "clip": "clips/x", "loop": true }],   (loop defaults to the clip's)
//   transitions: [{ "from": "idle" | "*", "to": "open", "when": "Open", "value": true }]
// A transition fires while its parameter has its value (checked each frame, first match wins;
// "*" never re-enters the state it leads to). The start state is `start_state`, else the first.
class AnimStateMachine : public Component {
 public:
  AnimStateMachine();
  struct StateDef {
    std::string name;
    AnimClipPtr clip;
    bool loop = false;
  };
  struct Transition {
    std::string from, to, parameter;
    bool value = true;
  };
  std::vector<StateDef> states;
  std::vector<Transition> transitions;
  std::string start_state;
  float speed = 1.0f;
  bool enabled = true;

  void set_bool(std::string_view parameter, bool value);
  bool get_bool(std::string_view parameter) const;
  void play(std::string_view state, float normalized_time = 0.0f);
  const std::string& current() const { return current_; }
  float normalized_time() const;
  void on_create() override;
  // Transitions, then time; the pose is written only when it changes (a speed of 0 or a finished
  // state leaves the objects to the game logic) and once more when the machine is enabled again.
  void on_engine_step(float game_dt, float real_dt) override;
  bool changing() const override;  // its state runs, a transition is due, or a pose is to be written

 private:
  const StateDef* find(std::string_view name) const;
  void enter(const StateDef& s, float normalized_time);
  void follow_transitions();
  std::map<std::string, bool, std::less<>> params_;
  std::string current_;
  float time_ = 0.0f;
  bool dirty_ = true, was_enabled_ = true;
  AnimBinding binding_;
  std::vector<std::string> reported_;
};

// Applies one clip at a time position to an object tree with a weight (shared by both players).
// A weight below 1 blends from the current pose; paths that are missing are skipped silently here
// (the players report them).
void apply_clip(GameObject& root, const AnimClip& clip, float seconds, float weight);

}  // namespace engine
