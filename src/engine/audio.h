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
  std::vector<int16_t> samples;  // mono
  float length() const { return sample_rate ? float(samples.size()) / float(sample_rate) : 0.0f; }
  bool silent_placeholder = false;  // the file was missing or did not parse
};

// One voice the device plays; owned by a SoundSource.
struct Voice {
  SoundClipPtr clip;
  float position = 0.0f;  // seconds into the clip
  bool loop = false;
  bool done = false;
  unsigned backend = 0;   // the device's handle
  float volume_scale = 1.0f;  // a play-once voice's share of the source volume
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
  virtual bool playing(unsigned handle) const = 0;
  virtual void advance(float real_dt) = 0;  // the null output ages voices with real time
  // One level over every voice (0 silent, 1 as the sources say), applied at once.
  void set_master_volume(float v) {
    master_ = std::clamp(v, 0.0f, 1.0f);
    apply_master(master_);
  }
  float master_volume() const { return master_; }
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

  static constexpr int kMaxExtraVoices = 16;  // past this the oldest play-once voice is cut

  void play();  // (re)starts `clip` from the beginning, replacing the main voice
  // An extra voice over the rest; finished ones are dropped first, then the oldest.
  void play_once(const SoundClipPtr& c, float volume_scale = 1.0f);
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
  Voice main_;
  std::vector<Voice> extra_;
  bool main_on_ = false;
  AudioDevice* device_ = nullptr;
  float pushed_volume_ = 1.0f, pushed_pitch_ = 1.0f;  // what the voices were last given
  bool pushed_loop_ = false;
};

}  // namespace engine
