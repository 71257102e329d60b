#pragma once
// The World owns one running game: the scene tree, time, input, the scheduler of sequences and
// delayed calls, and the services. Tests build one, step frames, and throw it away.
//
// One frame, World::step():
//   1. time advances (fixed or real), input turns raw state into edges, finished web requests
//      are handed over (engine/web.h), camera pictures arrive
//   2. objects created since the last frame get on_first_frame (parent-first)
//   3. pointer moments: interface widgets first, then world hit areas (press/release/hover/drag);
//      then the same for each extra finger, on what lies under it
//   4. on_frame for every active component
//   5. sequences waiting on game time, next frame or a condition resume; delayed calls run
//   6. engine components advance (animation, particles, sound)
//   7. on_late_frame
//   -- the caller draws --
//   8. end_frame(): sequences waiting for the end of the frame resume; destroyed objects go
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/calendar.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "engine/value.h"

namespace engine {

class Behaviour;
class Camera;
class HitArea;
class UiRect;
class SpriteRenderer;
class SettingsStore;
class AudioDevice;
class Web;
class Cameras;
struct Template;
struct ClassInfo;

enum class Receiver { required, optional };

// When the picture may next change by itself, for a frame loop that sleeps through still screens
// (World::next_change). Input and the window (a resize, an uncovered window) are the loop's own
// to notice.
struct NextChange {
  bool now = false;  // something changes every frame: a clip, particles, held input, a sequence
  double in = std::numeric_limits<double>::infinity();  // else real seconds to the next timed change
  const char* why = "nothing";  // what decided it (a class name or a few words), for the figures
};

struct Services {
  SettingsStore* store = nullptr;  // defaults to an in-memory store
  Host* host = nullptr;            // defaults to a NullHost
  AudioDevice* audio = nullptr;    // defaults to the null output
  Web* web = nullptr;              // defaults to one without a data folder
  Cameras* cameras = nullptr;      // defaults to no cameras
  // The share (0..1) of the game's files in place. A browser fetches most of them after its
  // first frame; background scene loads wait until they are all in. Unset: all there.
  std::function<float()> files_arrived;
};

// A scene being loaded in the background: its pictures and sounds are read a few per frame, its
// objects are built (inactive) in a frame of their own, and appear in a later frame once
// activation is allowed.
struct SceneLoad {
  std::string name;
  float progress = 0.0f;          // 0..0.9 while held, 1 when done
  bool allow_activation = true;   // false: hold at 0.9 until set
  bool done = false;
  bool failed = false;
  ObjectId staged;                // the inactive holder of the built objects
};

class World {
 public:
  explicit World(std::vector<std::filesystem::path> asset_roots = {}, Services services = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Objects.
  GameObject* create(std::string name, GameObject* parent = nullptr);
  // Destroys now (deactivates, detaches; memory goes at end of frame) or after delay game seconds.
  void destroy(GameObject* obj, float delay = 0.0f);
  GameObject* get(ObjectId id) const;
  // By name among active objects (a hash lookup, not a tree walk); null when none.
  GameObject* find(std::string_view name) const;
  std::vector<GameObject*> find_all(std::string_view name) const;  // active only
  // Every live object (active or not), in creation order. For tools and name searches.
  std::vector<GameObject*> all_objects() const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  // Active objects carrying a component of the registered class.
  std::vector<Component*> components_of(std::string_view class_name) const;
  template <class T> std::vector<T*> all_of() const {
    std::vector<T*> out;
    for (auto* o : all_objects())
      if (o->active())
        for (auto* c : o->get_all<T>()) out.push_back(c);
    return out;
  }

  // Templates and scenes.
  TemplatePtr load_template(std::string_view path);
  // Spawns with the template's name + "(Clone)"; null (and an error) when the template is null.
  GameObject* spawn(const TemplatePtr& tpl, glm::vec3 position, glm::quat rotation = {1, 0, 0, 0},
                    GameObject* parent = nullptr);
  // Builds a template's tree without the "(Clone)" suffix (scene objects, tests).
  GameObject* instantiate(const TemplatePtr& tpl, GameObject* parent = nullptr);
  // Replaces every object not kept across loads by the scene's objects. False on a bad scene.
  bool load_scene(std::string_view name);
  // A background load: see SceneLoad. The World keeps it until the World goes.
  SceneLoad* load_scene_async(std::string_view name);
  const std::string& scene_name() const { return scene_name_; }

  // Messages: call `op` on every component of `target` that registered it.
  // Required with no receiver logs an error. Returns whether any component received it.
  bool send(GameObject* target, std::string_view op, const Value& arg = {},
            Receiver r = Receiver::required);

  // The frame.
  void step();       // steps 1 to 7
  void end_frame();  // step 8
  void run_frames(int n) {
    for (int i = 0; i < n; ++i) step(), end_frame();
  }
  // Asked after end_frame: whether anything changes in the next frame without input, else how
  // long (real seconds from the frame's start) until a sequence, a delayed call, a delayed
  // destruction or the host comes due. Conditions a sequence waits on are looked at every kConditionPoll seconds,
  // web replies every kWebPoll and files still arriving every kFilesPoll, while nothing else moves.
  NextChange next_change() const;
  static constexpr double kConditionPoll = 0.1, kWebPoll = 0.05, kFilesPoll = 0.1;
  // The frame loop slept `seconds` of real time on a still screen: the clocks (and the host and
  // sound ageing) take that time in the next step, so waits and delayed calls still come due on
  // time, while that frame's delta stays its own share. A window hidden or minimised does not
  // call it: the clocks then stand still, as a paused app's do.
  void rested(double seconds);

  // Pictures of the screen, saved where the user keeps pictures (the desktop's share button). The
  // platform names the folder (empty: it has none) and serves each request once the next frame
  // is drawn, telling the caller the file and whether it was written.
  using PictureDone = std::function<void(const std::filesystem::path& file, bool saved)>;
  void set_pictures_folder(std::filesystem::path dir) { pictures_folder_ = std::move(dir); }
  const std::filesystem::path& pictures_folder() const { return pictures_folder_; }
  void request_screen_picture(PictureDone done) { picture_requests_.push_back(std::move(done)); }
  std::vector<PictureDone> take_screen_picture_requests() { return std::exchange(picture_requests_, {}); }
  bool screen_picture_wanted() const { return !picture_requests_.empty(); }

  // Asks the program to end after the current frame (the exit button of the menu).
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  Calendar& calendar() { return calendar_; }
  Assets& assets() { return *assets_; }
  SettingsStore& store() { return *services_.store; }
  Host& host() { return *services_.host; }
  AudioDevice& audio() { return *services_.audio; }
  Web& web() { return *services_.web; }
  Cameras& cameras() { return *services_.cameras; }
  float files_arrived() const;
  // The host may need the World to answer through messages, so it can be set after construction.
  void set_host(Host* host) { services_.host = host ? host : &impl_host(); }

  // Screen size in pixels; a change updates every camera's aspect.
  glm::ivec2 screen_size() const { return screen_; }
  void set_screen_size(glm::ivec2 size);
  // Pixels per inch of the screen (96 until the platform says otherwise).
  float screen_dpi() const { return screen_dpi_; }
  void set_screen_dpi(float dpi) { if (dpi > 0.0f) screen_dpi_ = dpi; }
  // The main camera: the active camera tagged "MainCamera", else the first active camera.
  Camera* main_camera() const;
  // UI scale: screen pixels per reference pixel (the interface is laid out for 1280x720); screens
  // narrower than 4:3 scale by their width. A narrow screen is sized in physical units instead:
  // a reference pixel is kNarrowCssPerRef CSS pixels (1/96 inch each), so text and controls keep
  // the size a finger and an eye need however few pixels across the screen is.
  float ui_scale() const;
  // Upright, or under kNarrowWidthCss CSS pixels across: a phone held upright, a narrow window.
  bool narrow() const;
  // Screen pixels per CSS pixel.
  float css_pixel() const { return screen_dpi_ / 96.0f; }
  // On a narrow screen every control's touch area spans at least this many screen pixels each
  // way (kMinTouchCss CSS pixels, about 9 mm); 0 elsewhere.
  float min_touch() const;
  static constexpr float kNarrowWidthCss = 600.0f;
  static constexpr float kNarrowCssPerRef = 0.8f;
  static constexpr float kMinTouchCss = 48.0f;

  // Hit testing at a screen point: the topmost interface rect that takes the pointer, else the
  // topmost world hit area (by draw order). Null when nothing is there.
  GameObject* hit_test(glm::vec2 screen) const;
  GameObject* hit_test_ui(glm::vec2 screen) const;
  GameObject* hit_test_world(glm::vec2 screen) const;
  // A hit area's touch area on screen (min corner, max corner): its box, grown about its centre
  // to min_touch() each way where it is smaller.
  void touch_box(const HitArea& area, glm::vec2& lo, glm::vec2& hi) const;
  GameObject* pressed_object() const { return pressed_.get(); }
  // The widget under the pointer.
  GameObject* hovered_widget() const { return hovered_ui_.get(); }
  // Where the keyboard focus rests (engine/ui.h works it).
  struct FocusState {
    ObjRef widget;
    bool ring = false;                // shown since the keys were last used
    std::optional<glm::vec2> spot;  // the centre of the widget last focused
  };
  FocusState& focus_state() { return focus_; }
  const FocusState& focus_state() const { return focus_; }

  // Sequences and delayed calls (used through Behaviour).
  void start_sequence(Behaviour& owner, std::string name, Sequence seq);
  void stop_sequences(const Behaviour& owner, std::string_view name);  // "" = all of them
  bool sequence_running(const Behaviour& owner, std::string_view name) const;
  void invoke(Behaviour& owner, std::string op, float delay, float period);
  void cancel_invokes(const Behaviour& owner, std::string_view op);  // "" = all
  bool invoking(const Behaviour& owner, std::string_view op) const;
  size_t running_sequences() const { return sequences_.size(); }
  size_t live_objects() const { return live_count_; }

  // Called by GameObject.
  void on_renamed(GameObject& obj, const std::string& old_name);
  void on_active_changed(GameObject& obj);
  void attach(GameObject& obj, Component& c);

 private:
  GameObject* nearest_padded_hit(glm::vec2 screen) const;
  struct Slot;
  struct Running;
  struct Timer;
  struct Impl;
  struct Finger;
  struct TreeBuilder;  // builds object trees from data (world_load.cpp)
  friend class GameObject;
  friend struct TreeBuilder;
  friend struct WaitAwaiter;

  Host& impl_host();
  void create_components(GameObject& root);
  void advance_loads();
  void read_ahead(const std::string& resource, std::deque<std::string>& more);
  GameObject* stage_scene(std::string_view name);  // null (logged) on a bad scene
  void activate_staged(GameObject& holder, std::string_view name);
  void wake(GameObject& obj);    // creation (once) and activation for each component not yet awake
  void sleep(GameObject& obj);   // deactivation for each awake component; its sequences end
  void forget(GameObject& obj);  // marks it destroyed and drops it from the name index
  void start_pending();
  void dispatch_pointer();
  void route_back_to_dialog();
  void dispatch_fingers();
  void finger_moments(Finger& f, const Touch& t);
  void resume(bool end_of_frame_pass);
  void run_timers();
  void sweep_destroyed();
  void end_sequences_of(GameObject& obj);
  void run_to_next_wait(Running& r);
  void collect_frame_list() const;

  Time time_;
  Input input_;
  Random random_;
  Calendar calendar_;
  std::unique_ptr<Assets> assets_;
  Services services_;
  std::unique_ptr<Impl> impl_;  // owned defaults for services, scene loads
  glm::ivec2 screen_{1280, 720};
  float screen_dpi_ = 96.0f;
  std::string scene_name_;
  bool quit_requested_ = false;
  mutable bool files_all_in_ = false;  // files_arrived() once reached 1
  std::filesystem::path pictures_folder_;
  std::vector<PictureDone> picture_requests_;

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;
  std::vector<GameObject*> roots_;
  // Looked up with a string_view, so a find never builds a string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>> by_name_;
  std::vector<GameObject*> graveyard_;
  std::vector<Component*> to_start_;
  // Rebuilt when the active tree changes (lazily, from const lookups too).
  struct UiTarget {
    UiRect* rect;
    int canvas_order;
    bool modal;  // a dialog: it takes the pointer anywhere on the screen
  };
  struct HitTarget {
    HitArea* area;
    SpriteRenderer* sprite;  // the same object's sprite: its order ranks the hit
  };
  mutable std::vector<Component*> frame_list_, frame_calls_, late_calls_, engine_calls_;
  std::vector<Component*> step_list_;  // the copy a frame pass walks, kept to reuse its memory
  mutable std::vector<UiTarget> ui_targets_;
  mutable std::vector<HitTarget> hit_areas_;
  mutable Camera* main_camera_ = nullptr;
  mutable bool frame_list_dirty_ = true;
  mutable uint64_t tree_version_ = 0;  // counts rebuilds
  std::vector<std::unique_ptr<Running>> sequences_;
  std::vector<Timer> timers_;
  std::vector<std::pair<ObjectId, double>> delayed_destroys_;  // game-clock due times
  size_t live_count_ = 0;
  int building_ = 0;  // > 0 while a template is built: moments wait until it is complete
  ObjRef pressed_, hovered_ui_, pressed_ui_;
  FocusState focus_;
  uint64_t ui_version_ = 0;  // the tree the hovered widget was found in
  glm::vec2 last_pointer_{0.0f};
};

}  // namespace engine
