/*
 * Builds a gun from bare parts in a real World and plays it through pointer input, so that tests
 * can run the firing and handling scripts without a scene. Bench sets up the world, the camera and
 * an audio service that records each start; GunBench adds the named objects with the colliders,
 * players, emitters and sounds. The input helpers set the pointer or button first and then step
 * frames, and a press lasts until release. The scripts' static fields are not part of a bench:
 * reset_shared_state puts them back, and ready_on_lever must come after it.
 */
#include "gun_fixture.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "firing/counters.h"
#include "handling/clip_scripts.h"
#include "handling/gizmo.h"
#include "handling/selectors.h"

namespace bench {

// Listing the two counters as static fields puts them among the class fields that
// reset_shared_state resets.
SALVO_CLASS(AdvertProbe) {
  c.op("SarzerReklama", &AdvertProbe::SarzerReklama);
  c.op("RedDelay", &AdvertProbe::RedDelay);
  c.static_field("requests", &AdvertProbe::requests);
  c.static_field("red_delays", &AdvertProbe::red_delays);
}

unsigned RecordingAudio::start(const engine::Voice& v, float, float pitch) {
  // The last value is the time at which the sound is due: started at clock 2.0 with a delay of
  // 0.5, it is 2.5. The id stored is the one returned, one higher than for the start before. The
  // unnamed float is not recorded.
  started.push_back({v.clip, pitch, v.delay, v.loop, ++next_, clock + v.delay});
  return next_;
}

bool RecordingAudio::is_take_of(const engine::SoundClipPtr& started, const engine::SoundClipPtr& clip) {
  // A sound may be played as one of its takes, so a start counts for the clip itself or for a take
  // of it. Clips are compared by pointer: two sounds made with the same name are different. A null
  // clip matches just a null start.
  return started == clip || (clip && std::find(clip->takes.begin(), clip->takes.end(), started) != clip->takes.end());
}

int RecordingAudio::count(const engine::SoundClipPtr& clip) const {
  int n = 0;
  for (auto& s : started) n += is_take_of(s.clip, clip);
  return n;
}

float RecordingAudio::last_pitch(const engine::SoundClipPtr& clip) const {
  // Searches from the newest start backwards. The result is 0 when the clip was never started.
  for (auto it = started.rbegin(); it != started.rend(); ++it)
    if (is_take_of(it->clip, clip)) return it->pitch;
  return 0.0f;
}

engine::SoundClipPtr make_sound(const std::string& name, float seconds) {
  auto s = std::make_shared<engine::SoundClip>();
  s->path = name;
  // The path is just a label here; no file is read. The sample count is cut to a whole number, and
  // the samples are a constant non-zero level, so the sound is not silent.
  s->samples.assign(size_t(seconds * float(s->sample_rate)), int16_t(1000));
  return s;
}

engine::AnimClipPtr make_clip(const std::string& name, float length) {
  auto c = std::make_shared<engine::AnimClip>();
  c->name = name;
  c->length = length;
  return c;
}

// Call it between tests: a value such as bulletsNo::Bullets would otherwise carry over from one
// bench to the next.
void reset_shared_state() { engine::Registry::instance().reset_class_fields(); }

Bench::Bench() : w({SALVO_ASSETS_DIR}, engine::Services{nullptr, nullptr, &audio}) {
  w.set_screen_size({1920, 1080});
  w.time().fixed_dt = 1.0f / 60.0f;
  camera_obj = w.create("Main Camera");
  camera_obj->tag = "MainCamera";
  // The view is 10 world units high, so at 1080 pixels one unit is 108 pixels. Swipe lengths are
  // given in pixels and depend on this.
  camera_obj->add<engine::Camera>()->orthographic_size = 5.0f;
}

// In world units: the trigger in the middle, the feed to the right, the selector to the left, the
// handle's rail above.
GunBench::GunBench() {
  gun_shot = make_sound("GunShot");
  shells_falls = make_sound("Shells_falls");
  locked = make_sound("Locked");
  clip_in = make_sound("clip_in");
  clip_out = make_sound("clip_out");
  on = make_sound("on");
  off = make_sound("off");
  cock = make_sound("cock");
  reload_back = make_sound("Gun_Reload_Back");
  reload_fwd = make_sound("Gun_Reload_Fwd");
  bull_fall = make_sound("Bull_Fall");
  start_gun = make_sound("start_gun");
  minigun_end = make_sound("minigun_end");

  master = part("MasterParent", nullptr);
  // One player carries the recoil clips of several guns, so the same bench can serve scripts that
  // ask for different names.
  player(master, {"remington_recoil", "recoil", "m60recoil", "mg4recoil", "mg7recoil", "mg10recoil"});
  trigger = part("trigger", master);
  hit_area(trigger);
  player(trigger, {"trigger_back", "trigger_idle"});
  source(trigger);
  eff_pucaj = part("eff_pucaj", master, {1.5f, 0.5f});
  emitter(eff_pucaj, 0.8f);
  smoke = part("smoke", master, {1.5f, 0.5f});
  emitter(smoke);
  rel_panel = part("rel_panel", master);
  player(rel_panel, {"rel_panel"});
  caura = part("Caura", master);
  sprite(caura);
  caure = part("Caure", master, {0.5f, 0.5f});
  emitter(caure, 0.2f);
  player(caure, {"m16_shell_anim_1", "m16_shell_anim_2", "m16_shell_anim_3", "m16_shell_anim_4",
                 "m16_shell_anim_5"});
  // A second object: its name differs from that of `smoke` above just in the capital letter.
  smoke_puffs = part("Smoke", master, {1.5f, 0.5f});
  emitter(smoke_puffs);
  sound_obj = part("SoundObj", master);
  source(sound_obj);

  clip = part("clip", master, {3.0f, 0.0f});
  hit_area(clip);
  machine(clip, {"clip_up", "clip_down"});
  player(clip, {"clip_up", "clip_down"});  // the M60 and rotary boxes animate by player
  source(clip);
  metak_r2 = part("MetakR2", master);
  // Starts hidden, as metak_cev does below, so a test can see a script show it.
  sprite(metak_r2, false);

  lock = part("lock", master, {-3.0f, 0.0f});
  hit_area(lock);
  player(lock, {"locked_auto", "auto_locked"});
  source(lock);
  kocnica = part("Kocnica", master);
  machine(kocnica, {"locked_auto", "auto_semi", "semi_auto", "auto_locked"});

  // The handle rides on a rail: its own local y stays 0, which puts it above the trigger.
  rail = part("rail", master, {0.0f, 3.0f});
  rel_button = part("rel_button", rail);
  hit_area(rel_button);
  machine(rel_button, {"rel_part_fwd"});
  source(rel_button);
  meci = part("Meci", master);
  emitter(meci, 0.25f);
  metak_cev = part("metak_cev", master);
  sprite(metak_cev, false);

  // A root of its own, outside master, so recoil on the gun does not move the counter.
  gui_bullets = part("gui_bullets", nullptr);
  txt_bullets_num = part("txt_bullets_num", gui_bullets);
  txt_bullets_num->add<engine::UiText>();

  init = part("_init", nullptr);
  init->add<AdvertProbe>();
}

engine::GameObject* GunBench::part(const std::string& name, engine::GameObject* parent, glm::vec2 at) {
  engine::GameObject* o = w.create(name, parent);
  // The position is local to the parent, so a part under `rail` starts 3 units up even at {0, 0}.
  o->position = glm::vec3(at, 0.0f);
  return o;
}

engine::AnimationPlayer* GunBench::player(engine::GameObject* o, std::vector<std::string> clips) {
  auto* p = o->add<engine::AnimationPlayer>();
  for (auto& c : clips) p->clips.push_back(make_clip(c));
  return p;
}

engine::AnimStateMachine* GunBench::machine(engine::GameObject* o, std::vector<std::string> states) {
  auto* m = o->add<engine::AnimStateMachine>();
  for (auto& s : states) m->states.push_back({s, make_clip(s), false});
  return m;
}

engine::SoundSource* GunBench::source(engine::GameObject* o) { return o->add<engine::SoundSource>(); }

engine::ParticleEmitter* GunBench::emitter(engine::GameObject* o, float start_size) {
  auto* e = o->add<engine::ParticleEmitter>();
  e->start_size = start_size;
  e->lifetime = 60.0f;  // long enough to count every particle a test made
  // Counts hold for up to 512 live particles; past that, or after the 60 seconds, they fall short.
  e->max_particles = 512;
  return e;
}

engine::SpriteRenderer* GunBench::sprite(engine::GameObject* o, bool shown) {
  auto* r = o->add<engine::SpriteRenderer>();
  r->shown = shown;
  return r;
}

// The areas are one unit wide and the parts that have them lie 3 units or more apart, so a press
// on one does not touch another.
void GunBench::hit_area(engine::GameObject* o) { o->add<engine::HitArea>()->size = {1.0f, 1.0f}; }

void GunBench::ready_on_lever(int rounds) {
  // Sets the scripts' static fields directly, in place of the swipes that would lead to this
  // state. The two `locked` flags belong to different classes and are set to opposite values.
  bulletsNo::Bullets = rounds;
  clip_script::clip = true;
  gizmo::OnceReloaded = true;
  swipeHoriz::locked = false;
  swipeHoriz::auto_ = true;
  kalasLock::locked = true;
}

std::string GunBench::display() const { return txt_bullets_num->get<engine::UiText>()->text; }

glm::vec2 Bench::screen_of(engine::GameObject* o) const {
  // Worked out once, at the call: a pointer placed here does not follow the object if it moves
  // later.
  return w.main_camera()->world_to_screen(o->world_position());
}

void Bench::seconds(float s) { frames(int(std::lround(s / w.time().fixed_dt))); }

void Bench::press(engine::GameObject* o, int frames_after) {
  // The pointer moves before the button goes down, so the press begins on the object and not where
  // the last gesture ended.
  w.input().set_pointer(screen_of(o));
  w.input().set_primary(true);
  frames(frames_after);
}

void Bench::move_by(glm::vec2 pixels, int steps) {
  glm::vec2 from = w.input().pointer();
  for (int i = 1; i <= steps; ++i) {
    // Each point is worked out from the start, so rounding does not add up: 90 pixels in 3 steps
    // gives 30, 60 and 90. The button is left as it is.
    w.input().set_pointer(from + pixels * (float(i) / float(steps)));
    frames(1);
  }
}

void Bench::release(int frames_after) {
  w.input().set_primary(false);
  frames(frames_after);
}

void Bench::swipe(engine::GameObject* o, glm::vec2 pixels) {
  press(o);
  move_by(pixels);
  release();
}

std::vector<long> Bench::hold(engine::GameObject* o, int n, const std::function<int()>& probe) {
  std::vector<long> changed;
  w.input().set_pointer(screen_of(o));
  w.input().set_primary(true);
  // Read before the first frame, so a change in that frame counts too.
  int last = probe();
  for (int i = 0; i < n; ++i) {
    frames(1);
    int now = probe();
    // Adds the frame number once for each unit of rise: from 1 to 3 in frame 14 adds 14 twice. A
    // fall adds nothing, but `last` follows it, so the next rise is counted from the lower value.
    // The button is still down on return.
    for (int k = last; k < now; ++k) changed.push_back(w.time().frame);
    last = now;
  }
  return changed;
}

}  // namespace bench
