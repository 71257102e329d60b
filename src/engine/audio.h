#pragma once
// Sound: clips from WAV and sources that play them. The device is OpenAL Soft on a desktop and a
// null output headless; the null output keeps the same state (playing, voices, pitch) so tests
// can check what would be heard.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/scene.h"

namespace engine {

struct SoundClip {
  std::string path;
  int sample_rate = 44100;
  std::vector<int16_t> samples;  // mono; the first take when there are several
  float length() const { return sample_rate ? float(samples.size()) / float(sample_rate) : 0.0f; }
  bool silent_placeholder = false;  // the file was missing or did not parse
  // Further renders of the same sound (the file's cue points mark where each begins). A clip
  // with takes is one meant to vary: each play picks a take and a little pitch and level.
  std::vector<std::shared_ptr<const SoundClip>> takes;
  size_t take_count() const { return 1 + takes.size(); }
};

// How a play-once voice starts: its share of the source volume, a wait in seconds before it
// sounds (placing it inside the frame, at the moment it fell due), whether it loops until
// stopped, and the shortest gap after the last start of the same clip on this source (a play
// sooner than that is left out, which thins a sound repeated faster than it can be told apart).
struct Cue {
  float volume_scale = 1.0f;
  float delay = 0.0f;
  bool loop = false;
  float min_gap = 0.0f;
};

// One voice the device plays; owned by a SoundSource.
struct Voice {
  SoundClipPtr clip;
  float position = 0.0f;  // seconds into the clip
  float delay = 0.0f;     // seconds of silence before it starts (a start placed inside the frame)
  bool loop = false;
  bool done = false;
  unsigned backend = 0;   // the device's handle
  float volume_scale = 1.0f;  // a play-once voice's share of the source volume
  float pitch_scale = 1.0f;   // this play's own variation on the source pitch
  unsigned id = 0;            // the source's name for it (see SoundSource::play_once)
  bool fading = false;        // on its way out: no longer counted, no longer updated
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual bool is_null() const = 0;
  // Voices start, change and stop through these; the null output only tracks time. A handle of 0
  // names no voice (nothing to play); a handle stays safe to use after its voice has ended.
  virtual unsigned start(const Voice& v, float volume, float pitch) = 0;
  virtual void update(unsigned handle, float volume, float pitch, bool loop) = 0;
  virtual void stop(unsigned handle) = 0;
  // Lowers the voice to silence over `seconds` (at least a few milliseconds, so it never clicks),
  // then stops it. Later volume updates scale under the fade.
  virtual void fade_out(unsigned handle, float seconds) = 0;
  virtual bool playing(unsigned handle) const = 0;
  virtual void advance(float real_dt) = 0;  // the null output ages voices with real time
  // Work advance() must do frame by frame (a fade stepping, a loop to start after its lead): a
  // window asleep on a still screen keeps stepping frames while it lasts.
  virtual bool changing() const { return false; }
  // One level over every voice (0 silent, 1 as the sources say), applied at once.
  void set_master_volume(float v) {
    master_ = std::clamp(v, 0.0f, 1.0f);
    apply_master(master_);
  }
  float master_volume() const { return master_; }
  // While the window is hidden or minimised every voice holds where it is, as on a phone's pause;
  // unpausing carries them on. Voices paused still count as playing.
  virtual void set_paused(bool /*paused*/) {}
  static std::unique_ptr<AudioDevice> make_null();
  static std::unique_ptr<AudioDevice> make_openal();  // falls back to null (and logs) on failure

 protected:
  virtual void apply_master(float) {}

 private:
  float master_ = 1.0f;
};

class SoundSource : public Component {
 public:
  SoundSource();
  ~SoundSource() override;
  SoundClipPtr clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool play_on_awake = false;

  static constexpr int kMaxExtraVoices = 24;  // past this the oldest play-once voice fades out
  static constexpr float kStealFade = 0.05f;  // seconds a voice taken for a new one fades over (three frames)
  // A clip with takes varies this much on each play: pitch by a factor within +/- kPitchJitter,
  // level within +/- kGainJitterDb.
  static constexpr float kPitchJitter = 0.03f;
  static constexpr float kGainJitterDb = 1.5f;

  void play();  // (re)starts `clip` from the beginning, replacing the main voice
  // An extra voice over the rest; finished ones are dropped first, then the oldest fades out.
  // Returns the voice's id (0 when nothing plays), which stays safe to use after it ends.
  unsigned play_once(const SoundClipPtr& c, float volume_scale = 1.0f);
  unsigned play_once(const SoundClipPtr& c, const Cue& cue);
  void fade_voice(unsigned id, float seconds);  // one play-once voice, by its id
  bool voice_playing(unsigned id) const;
  void stop();  // stops every voice
  bool is_playing() const;  // the main voice or any extra voice still sounds
  int voices() const;       // voices sounding now
  void set_pitch(float p);
  void set_volume(float v);
  void on_create() override;
  void on_activate() override;  // play_on_awake plays each time the object becomes active
  void on_deactivate() override;
  void on_engine_step(float game_dt, float real_dt) override;

 private:
  AudioDevice& device();
  void refresh();
  void prune();
  size_t pick_take(const SoundClip& c);
  Voice main_;
  std::vector<Voice> extra_;
  unsigned next_id_ = 1;
  // Per clip played here: the take it played last (never twice running) and when it last started.
  struct Recent {
    const SoundClip* clip;
    size_t take;
    float at;
  };
  std::vector<Recent> recent_;
  float clock_ = 0.0f;  // real seconds this source has been stepped
  bool main_on_ = false;
  AudioDevice* device_ = nullptr;
  float pushed_volume_ = 1.0f, pushed_pitch_ = 1.0f;  // what the voices were last given
  bool pushed_loop_ = false;
};

}  // namespace engine
