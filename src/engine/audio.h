#pragma once
// Sound: clips from WAV and sources that play them. The device is OpenAL Soft on a desktop and a
// null output headless; the null output keeps the same state (playing, voices, pitch) so tests
// can check what would be heard.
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
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual bool is_null() const = 0;
  // Voices start, change and stop through these; the null output only tracks time.
  virtual unsigned start(const Voice& v, float volume, float pitch) = 0;
  virtual void update(unsigned handle, float volume, float pitch, bool loop) = 0;
  virtual void stop(unsigned handle) = 0;
  virtual bool playing(unsigned handle) const = 0;
  virtual void advance(float real_dt) = 0;  // the null output ages voices with real time
  static std::unique_ptr<AudioDevice> make_null();
  static std::unique_ptr<AudioDevice> make_openal();  // falls back to null (and logs) on failure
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

  void play();  // (re)starts `clip` from the beginning, replacing the main voice
  void play_once(const SoundClipPtr& c, float volume_scale = 1.0f);  // an extra voice over the rest
  void stop();  // stops every voice
  bool is_playing() const;  // the main voice or any extra voice still sounds
  int voices() const;       // voices sounding now
  void set_pitch(float p);
  void set_volume(float v);
  void on_create() override;
  void on_deactivate() override;
  void on_engine_step(float game_dt, float real_dt) override;

 private:
  void refresh();
  Voice main_;
  std::vector<Voice> extra_;
  bool main_on_ = false;
};

}  // namespace engine
