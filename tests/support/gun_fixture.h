#pragma once
// A gun on a test bench: the named parts the triggers, the handle, the feed and the selectors
// look up, a camera to aim the pointer with, and a sound device that records every voice it is
// asked to start. Tests attach the behaviours they exercise and drive the pointer like a player.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/behaviour.h"
#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace bench {

// Remembers each voice started; every voice keeps sounding until stopped.
class RecordingAudio : public engine::AudioDevice {
 public:
  struct Start {
    engine::SoundClipPtr clip;
    float pitch;
    float delay = 0.0f;
    bool loop = false;
    unsigned handle = 0;
    float at = 0.0f;  // when it is heard: the device's clock at the start, plus the delay
  };
  bool is_null() const override { return true; }
  unsigned start(const engine::Voice& v, float volume, float pitch) override;
  void update(unsigned, float, float, bool) override {}
  void stop(unsigned h) override { stopped.push_back(h); }
  void fade_out(unsigned h, float) override { faded.push_back(h); }
  bool playing(unsigned) const override { return true; }
  void advance(float real_dt) override { clock += real_dt; }

  // Starts of `clip`, whichever of its takes each played.
  int count(const engine::SoundClipPtr& clip) const;
  static bool is_take_of(const engine::SoundClipPtr& started, const engine::SoundClipPtr& clip);
  float last_pitch(const engine::SoundClipPtr& clip) const;  // 0 when never started
  void clear() { started.clear(), stopped.clear(), faded.clear(); }
  std::vector<Start> started;
  std::vector<unsigned> stopped, faded;
  float clock = 0.0f;

 private:
  unsigned next_ = 0;
};

// Receives the gun scene's advert request, as "_init" does.
class AdvertProbe : public engine::Behaviour {
 public:
  static inline int requests = 0;
  void SarzerReklama() { ++requests; }
  void RedDelay() { ++red_delays; }
  static inline int red_delays = 0;
};

engine::SoundClipPtr make_sound(const std::string& name, float seconds = 0.4f);
engine::AnimClipPtr make_clip(const std::string& name, float length = 0.3f);

// Puts every class-level field of the gun's behaviours back to the program's start values.
void reset_shared_state();

// A world with a camera (half-height 5 at 1920x1080) and the recording sound device, and the
// pointer driven like a player's.
class Bench : public ::testing::Test {
 protected:
  Bench();
  void SetUp() override { reset_shared_state(); }

  // Adds a behaviour with its designer fields set before its activation runs.
  template <class T> T* attach(engine::GameObject* o, const std::function<void(T&)>& setup = {}) {
    o->set_active(false);
    T* b = o->add<T>();
    if (setup) setup(*b);
    o->set_active(true);
    return b;
  }

  // Positions are screen pixels, y up.
  glm::vec2 screen_of(engine::GameObject* o) const;
  void frames(int n) { w.run_frames(n); }
  void seconds(float s);
  // Pointer down on an object, then the frames; the press lands on the first frame.
  void press(engine::GameObject* o, int frames_after = 1);
  void move_by(glm::vec2 pixels, int steps = 4);
  void release(int frames_after = 1);
  // A swipe on an object: press at its centre, travel, release.
  void swipe(engine::GameObject* o, glm::vec2 pixels);
  // Holds the pointer down on `o` for n frames; returns the frames on which `probe` grew, once
  // per step it grew by.
  std::vector<long> hold(engine::GameObject* o, int n, const std::function<int()>& probe);
  // Frames of holding that give n shots at `fireRate` (the first on the press), and not n + 1.
  int frames_for_shots(int n, float fireRate = 0.12f) const {
    return int(std::ceil(float(n - 1) * fireRate / w.time().fixed_dt)) + 2;
  }

  RecordingAudio audio;
  engine::World w;
  engine::GameObject* camera_obj;
};

// The bench gun: every named part the triggers, the handle, the feed and the selectors look up.
class GunBench : public Bench {
 protected:
  GunBench();

  engine::GameObject* part(const std::string& name, engine::GameObject* parent, glm::vec2 at = {});
  engine::AnimationPlayer* player(engine::GameObject* o, std::vector<std::string> clips);
  engine::AnimStateMachine* machine(engine::GameObject* o, std::vector<std::string> states);
  engine::SoundSource* source(engine::GameObject* o);
  engine::ParticleEmitter* emitter(engine::GameObject* o, float start_size = 0.3f);
  engine::SpriteRenderer* sprite(engine::GameObject* o, bool shown = true);
  void hit_area(engine::GameObject* o);
  // The counter on "gui_bullets", with "txt_bullets_num" to show it.
  template <class Counter> Counter* counter() { return attach<Counter>(gui_bullets); }
  // A machine-gun trigger on "trigger" with the bench's sounds and `extra` designer fields; its
  // first frames run.
  template <class Trigger> Trigger* attach_trigger(const std::function<void(Trigger&)>& extra) {
    auto* t = attach<Trigger>(trigger, [&](Trigger& m) {
      m.GunShot = gun_shot;
      m.Shells_falls = shells_falls;
      m.Locked = locked;
      if (extra) extra(m);
    });
    frames(1);
    return t;
  }
  // A machine gun ready to fire: `rounds` in the feed, cocked by the drag handle, the
  // two-position lever on auto (the three-position one kept safe).
  void ready_on_lever(int rounds);
  std::string display() const;

  engine::GameObject *master, *trigger, *eff_pucaj, *smoke, *rel_panel, *caura, *caure, *smoke_puffs, *sound_obj,
      *clip, *lock, *kocnica, *rail, *rel_button, *meci, *metak_cev, *metak_r2, *gui_bullets, *txt_bullets_num,
      *init;
  engine::SoundClipPtr gun_shot, shells_falls, locked, clip_in, clip_out, on, off, cock, reload_back, reload_fwd,
      bull_fall, start_gun, minigun_end;
};

}  // namespace bench
