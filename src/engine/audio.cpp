/*
 * Plays clips through a device and keeps each source's voices in step with its fields. A
 * SoundSource holds one main voice and a short list of play-once voices, each known to the device
 * by a handle: start gives it, and update, stop and playing take it. On its engine step the source
 * pushes changed volume, pitch or loop to its voices, then forgets those that have ended. The null
 * device makes no sound but ages its slots in advance, so voices still end as time passes.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "engine/world.h"

namespace engine {
namespace {
constexpr float kMinPitch = 0.01f;  // OpenAL refuses 0; the null output follows it so both agree

// Handles carry a generation so a stale one never reaches a reused slot.
struct HandleCodec {
  // The slot index is stored plus one in the low 16 bits with the generation above it: slot 2 with
  // generation 3 gives 3 * 65536 + 3 = 196611. Generations start at 1, so a handle made here is
  // not 0, the value for "no voice".
  static unsigned make(size_t index, uint16_t gen) { return unsigned(gen) << 16 | unsigned(index + 1); }
  static size_t index(unsigned h) { return size_t(h & 0xFFFFu) - 1; }
  static uint16_t gen(unsigned h) { return uint16_t(h >> 16); }
};

// Plays nothing and keeps time: each voice's position advances with real time times its pitch.
class NullAudio final : public AudioDevice {
 public:
  bool is_null() const override { return true; }

  unsigned start(const Voice& v, float, float pitch) override {
    float length = v.clip ? v.clip->length() : 0.0f;
    // A zero length must not get a slot, because advance takes the position modulo the length. A
    // looping voice may start past its end, since the next advance wraps it.
    if (length <= 0.0f || (!v.loop && v.position >= length)) return 0;
    size_t i = take_slot();
    Slot& s = slots_[i];
    s.on = true;
    s.loop = v.loop;
    s.length = length;
    s.position = std::max(0.0f, v.position);
    s.pitch = std::max(kMinPitch, pitch);
    return HandleCodec::make(i, s.gen);
  }

  void update(unsigned h, float, float pitch, bool loop) override {
    if (Slot* s = find(h)) s->pitch = std::max(kMinPitch, pitch), s->loop = loop;
  }

  void stop(unsigned h) override {
    if (find(h)) release(HandleCodec::index(h));
  }

  bool playing(unsigned h) const override { return find(h) != nullptr; }

  void advance(float real_dt) override {
    for (size_t i = 0; i < slots_.size(); ++i) {
      Slot& s = slots_[i];
      if (!s.on) continue;
      s.position += real_dt * s.pitch;
      // With length 2, a position of 1.9 and a step of 0.2 at pitch 1 give 2.1: a looping voice
      // goes on at 0.1, any other gives up its slot.
      if (s.loop) s.position = std::fmod(s.position, s.length);
      else if (s.position >= s.length) release(i);
    }
  }

 private:
  struct Slot {
    uint16_t gen = 1;
    bool on = false, loop = false;
    float length = 0.0f, position = 0.0f, pitch = 1.0f;
  };

  size_t take_slot() {
    if (!free_.empty()) {
      size_t i = free_.back();
      free_.pop_back();
      return i;
    }
    slots_.emplace_back();
    return slots_.size() - 1;
  }

  void release(size_t i) {
    slots_[i].on = false;
    // Raising the generation makes old handles to this slot fail in find. After 65535 it wraps to
    // 0, which is skipped.
    if (++slots_[i].gen == 0) slots_[i].gen = 1;
    free_.push_back(i);
  }

  Slot* find(unsigned h) {
    if (!h) return nullptr;
    size_t i = HandleCodec::index(h);
    return i < slots_.size() && slots_[i].on && slots_[i].gen == HandleCodec::gen(h) ? &slots_[i] : nullptr;
  }
  const Slot* find(unsigned h) const { return const_cast<NullAudio*>(this)->find(h); }

  std::vector<Slot> slots_;
  std::vector<size_t> free_;
};
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::make_null() { return std::make_unique<NullAudio>(); }

// ---- SoundSource ---------------------------------------------------------------------------

SoundSource::SoundSource() { engine_step_ = true; }

SoundSource::~SoundSource() {
  // Voices start only through device(), which sets device_, so a null pointer means there is
  // nothing to stop.
  if (device_) stop();
}

AudioDevice& SoundSource::device() {
  if (!device_) device_ = &world().audio();
  return *device_;
}

void SoundSource::on_create() { device(); }

void SoundSource::on_activate() {
  if (play_on_awake) play();
}

void SoundSource::on_deactivate() { stop(); }

void SoundSource::play() {
  // Only the old main voice is cut here; play-once voices sound on.
  if (main_on_) device().stop(main_.backend);
  main_ = Voice{};
  main_on_ = false;
  pushed_volume_ = volume, pushed_pitch_ = pitch, pushed_loop_ = loop;
  if (!clip) return;
  main_.clip = clip;
  main_.loop = loop;
  main_.backend = device().start(main_, std::max(0.0f, volume), pitch);
  main_on_ = main_.backend != 0;
}

void SoundSource::play_once(const SoundClipPtr& c, float volume_scale) {
  if (!c) return;
  // Pruning first keeps ended voices from counting towards the limit. New voices go to the back,
  // so the front one is the oldest.
  prune();
  if (int(extra_.size()) >= kMaxExtraVoices) {
    device().stop(extra_.front().backend);
    extra_.erase(extra_.begin());
  }
  Voice v;
  v.clip = c;
  v.volume_scale = std::max(0.0f, volume_scale);
  // A source volume of 0.5 and a scale of 0.4 start the voice at 0.2. v.loop stays false, so it
  // plays through once.
  v.backend = device().start(v, std::max(0.0f, volume) * v.volume_scale, pitch);
  if (v.backend) extra_.push_back(std::move(v));
}

void SoundSource::stop() {
  if (main_on_) device().stop(main_.backend);
  main_on_ = false;
  for (auto& v : extra_) device().stop(v.backend);
  extra_.clear();
}

bool SoundSource::is_playing() const {
  if (!device_) return false;
  if (main_on_ && device_->playing(main_.backend)) return true;
  return std::any_of(extra_.begin(), extra_.end(), [&](const Voice& v) { return device_->playing(v.backend); });
}

int SoundSource::voices() const {
  if (!device_) return 0;
  int n = main_on_ && device_->playing(main_.backend) ? 1 : 0;
  for (const auto& v : extra_) n += device_->playing(v.backend) ? 1 : 0;
  return n;
}

void SoundSource::set_pitch(float p) {
  pitch = p;
  refresh();
}

void SoundSource::set_volume(float v) {
  volume = v;
  refresh();
}

void SoundSource::refresh() {
  pushed_volume_ = volume, pushed_pitch_ = pitch, pushed_loop_ = loop;
  if (!device_) return;
  float vol = std::max(0.0f, volume);
  if (main_on_) device_->update(main_.backend, vol, pitch, loop);
  // The loop flag belongs to the main voice alone; passing it here would keep play-once voices
  // sounding without end.
  for (const auto& v : extra_) device_->update(v.backend, vol * v.volume_scale, pitch, false);
}

void SoundSource::prune() {
  if (!device_) return;
  std::erase_if(extra_, [&](const Voice& v) { return !device_->playing(v.backend); });
  if (main_on_ && !device_->playing(main_.backend)) main_on_ = false;
}

void SoundSource::on_engine_step(float, float) {
  // Designers and game logic may write the fields directly; the voices follow within the frame.
  if (volume != pushed_volume_ || pitch != pushed_pitch_ || loop != pushed_loop_) refresh();
  prune();
}

SALVO_CLASS(SoundSource) {
  c.field("clip", &SoundSource::clip);
  c.field("volume", &SoundSource::volume);
  c.field("pitch", &SoundSource::pitch);
  c.field("loop", &SoundSource::loop);
  c.field("play_on_awake", &SoundSource::play_on_awake);
  c.op("play", &SoundSource::play);
  c.op("stop", &SoundSource::stop);
}

}  // namespace engine
