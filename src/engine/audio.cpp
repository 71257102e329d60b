/*
 * Plays sounds for game objects, and supplies a silent device that keeps time as if it were
 * playing. A SoundSource has one main voice, restarted by play, and a list of overlapping extra
 * voices from play_once; both hold handles into the world's AudioDevice. Handle 0 means nothing is
 * playing. Each engine step advances the source's clock, pushes changed volume, pitch or loop
 * values to the device, then drops voices the device has finished.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {
namespace {
constexpr float kMinPitch = 0.01f;  // OpenAL refuses 0; the null output follows it so both agree

// Handles carry a generation so a stale one never reaches a reused slot.
struct HandleCodec {
  // The low 16 bits hold index + 1, so no handle is 0; the high bits hold the generation. Slot 0
  // in generation 1 gives 65537, which decodes back to index 0.
  static unsigned make(size_t index, uint16_t gen) { return unsigned(gen) << 16 | unsigned(index + 1); }
  static size_t index(unsigned h) { return size_t(h & 0xFFFFu) - 1; }
  static uint16_t gen(unsigned h) { return uint16_t(h >> 16); }
};

// Plays nothing and keeps time: each voice waits out its delay, then its position advances with
// real time times its pitch; a fading voice ends when its fade has run out.
class NullAudio final : public AudioDevice {
 public:
  bool is_null() const override { return true; }

  unsigned start(const Voice& v, float, float pitch) override {
    float length = v.clip ? v.clip->length() : 0.0f;
    // Nothing to play yields 0. The positive length is also what lets advance use it as the
    // divisor in fmod.
    if (length <= 0.0f || (!v.loop && v.position >= length)) return 0;
    size_t i = take_slot();
    Slot& s = slots_[i];
    s.on = true;
    s.loop = v.loop;
    s.length = length;
    s.position = std::max(0.0f, v.position);
    s.wait = std::max(0.0f, v.delay);
    s.pitch = std::max(kMinPitch, pitch);
    s.fade_left = s.fade_total = 0.0f;
    return HandleCodec::make(i, s.gen);
  }

  void update(unsigned h, float, float pitch, bool loop) override {
    if (Slot* s = find(h)) s->pitch = std::max(kMinPitch, pitch), s->loop = loop;
  }

  void stop(unsigned h) override {
    if (find(h)) release(HandleCodec::index(h));
  }

  void fade_out(unsigned h, float seconds) override {
    Slot* s = find(h);
    if (!s) return;
    if (s->fade_total > 0.0f && s->fade_left <= seconds) return;  // already going sooner
    // A positive fade_total is what marks a voice as fading, so a request for 0 seconds is raised
    // to a tiny value and ends on the next advance.
    s->fade_left = s->fade_total = std::max(seconds, 1e-4f);
  }

  bool playing(unsigned h) const override { return find(h) != nullptr; }

  void set_paused(bool paused) override { paused_ = paused; }

  bool changing() const override {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.on && s.fade_total > 0.0f; });
  }

  void advance(float real_dt) override {
    // Pausing freezes delays and fades as well as positions.
    if (paused_) return;
    for (size_t i = 0; i < slots_.size(); ++i) {
      Slot& s = slots_[i];
      if (!s.on) continue;
      // The fade runs down even while the voice is still waiting out its delay, so a voice can end
      // before it was ever heard.
      if (s.fade_total > 0.0f && (s.fade_left -= real_dt) <= 0.0f) {
        release(i);
        continue;
      }
      float dt = real_dt;
      if (s.wait > 0.0f) {
        // Only the part of the step left after the delay moves the position: with 0.02 s to wait
        // and a 0.05 s step, it advances 0.03 s times the pitch.
        const float waited = std::min(s.wait, dt);
        s.wait -= waited;
        dt -= waited;
      }
      s.position += dt * s.pitch;
      // The remainder carries over, so a loop of 1.0 s that reaches 1.03 resumes at 0.03 and does
      // not drift.
      if (s.loop) s.position = std::fmod(s.position, s.length);
      else if (s.position >= s.length) release(i);
    }
  }

 private:
  bool paused_ = false;
  struct Slot {
    uint16_t gen = 1;
    bool on = false, loop = false;
    float length = 0.0f, position = 0.0f, pitch = 1.0f, wait = 0.0f;
    float fade_left = 0.0f, fade_total = 0.0f;
  };

  size_t take_slot() {
    if (!free_.empty()) {
      size_t i = free_.back();
      free_.pop_back();
      return i;
    }
    // Growing the vector may move the slots, so a Slot pointer or reference must not be kept
    // across this call.
    slots_.emplace_back();
    return slots_.size() - 1;
  }

  void release(size_t i) {
    slots_[i].on = false;
    // Bumping the generation invalidates every handle to the old voice before the slot is reused.
    // The counter wraps to 1, skipping 0.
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
  // Without a device no voice was ever started, and asking for one here would reach into the world
  // during destruction.
  if (device_) stop();
}

AudioDevice& SoundSource::device() {
  if (!device_) device_ = &world().audio();
  return *device_;
}

// Fetches the device early; the const queries cannot fetch it themselves and report silence while
// it is null.
void SoundSource::on_create() { device(); }

void SoundSource::on_activate() {
  if (play_on_awake) play();
}

void SoundSource::on_deactivate() { stop(); }

void SoundSource::play() {
  if (main_on_) device().stop(main_.backend);
  main_ = Voice{};
  main_on_ = false;
  // Records the values the new voice starts with, so the next engine step sees no difference and
  // sends no needless update.
  pushed_volume_ = volume, pushed_pitch_ = pitch, pushed_loop_ = loop;
  if (!clip) return;
  main_.clip = clip;
  main_.loop = loop;
  main_.backend = device().start(main_, std::max(0.0f, volume), pitch);
  main_on_ = main_.backend != 0;
}

unsigned SoundSource::play_once(const SoundClipPtr& c, float volume_scale) {
  Cue cue;
  cue.volume_scale = volume_scale;
  return play_once(c, cue);
}

size_t SoundSource::pick_take(const SoundClip& c) {
  auto it = std::find_if(recent_.begin(), recent_.end(), [&](const Recent& r) { return r.clip == &c; });
  const size_t n = c.take_count();
  // Take 0 is the clip itself; higher numbers index its takes list, shifted by one.
  size_t take = size_t(world().random().range(0, int(n)));
  // Any take but the one just heard: one of the other n - 1, evenly.
  if (it != recent_.end() && n > 1) take = (it->take + 1 + size_t(world().random().range(0, int(n) - 1))) % n;
  return take;
}

unsigned SoundSource::play_once(const SoundClipPtr& c, const Cue& cue) {
  if (!c) return 0;
  prune();
  auto recent = std::find_if(recent_.begin(), recent_.end(), [&](const Recent& r) { return r.clip == c.get(); });
  // Gaps are measured between planned starts, delays included. With a min_gap of 0.1, a last start
  // at 2.00 and the clock at 2.05, an undelayed cue is dropped, while one delayed by 0.08 passes.
  if (cue.min_gap > 0.0f && recent != recent_.end() && clock_ + cue.delay - recent->at < cue.min_gap) return 0;
  // The oldest voice past the limit makes way, fading out rather than cut mid-sound.
  int counted = int(std::count_if(extra_.begin(), extra_.end(), [](const Voice& v) { return !v.fading; }));
  for (auto& old : extra_) {
    if (counted < kMaxExtraVoices) break;
    if (old.fading) continue;
    device().fade_out(old.backend, kStealFade);
    old.fading = true;
    --counted;
  }
  Voice v;
  v.id = next_id_++;
  // Id 0 is the failure result, so the counter skips it when it wraps.
  if (next_id_ == 0) next_id_ = 1;
  v.clip = c;
  v.loop = cue.loop;
  v.delay = std::max(0.0f, cue.delay);
  v.volume_scale = std::max(0.0f, cue.volume_scale);
  size_t take = 0;
  if (c->take_count() > 1) {
    take = pick_take(*c);
    if (take > 0) v.clip = c->takes[take - 1];
    Random& rnd = world().random();
    v.pitch_scale = 1.0f + rnd.range(-kPitchJitter, kPitchJitter);
    // The jitter is drawn in decibels and converted to a gain factor; +6 dB would be about 2.0.
    v.volume_scale *= std::pow(10.0f, rnd.range(-kGainJitterDb, kGainJitterDb) / 20.0f);
  }
  // Keyed by the requested clip, not the chosen take, so the gap and the no-repeat rule cover all
  // its takes together.
  if (recent == recent_.end()) recent = recent_.insert(recent_.end(), Recent{c.get(), take, 0.0f});
  recent->take = take;
  recent->at = clock_ + v.delay;
  v.backend = device().start(v, std::max(0.0f, volume) * v.volume_scale, pitch * v.pitch_scale);
  if (!v.backend) return 0;
  extra_.push_back(std::move(v));
  return extra_.back().id;
}

void SoundSource::fade_voice(unsigned id, float seconds) {
  if (!device_ || !id) return;
  for (auto& v : extra_)
    if (v.id == id && !v.fading) {
      device_->fade_out(v.backend, seconds);
      // The voice stays in the list until the device reports it finished; the flag keeps it from
      // being faded again or counted against the limit.
      v.fading = true;
    }
}

bool SoundSource::voice_playing(unsigned id) const {
  if (!device_ || !id) return false;
  return std::any_of(extra_.begin(), extra_.end(), [&](const Voice& v) { return v.id == id && device_->playing(v.backend); });
}

void SoundSource::stop() {
  if (main_on_) device().stop(main_.backend);
  main_on_ = false;
  for (auto& v : extra_) device().stop(v.backend);
  extra_.clear();
  // Forgetting recent plays means a min_gap does not hold back the first cue after a stop.
  recent_.clear();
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
  // Extra voices keep their own loop flag and scales: a source volume of 0.5 and a voice scale of
  // 0.8 give 0.4. The source's loop field reaches the main voice only.
  for (const auto& v : extra_) device_->update(v.backend, vol * v.volume_scale, pitch * v.pitch_scale, v.loop);
}

void SoundSource::prune() {
  if (!device_) return;
  // Erasing keeps the remaining order, which play_once relies on to find the oldest voice.
  std::erase_if(extra_, [&](const Voice& v) { return !device_->playing(v.backend); });
  if (main_on_ && !device_->playing(main_.backend)) main_on_ = false;
}

void SoundSource::on_engine_step(float, float real_dt) {
  // The clock follows real time, so cue gaps do not stretch or shrink with game speed.
  clock_ += real_dt;
  // Designers and game logic may write the fields directly; the voices follow within the frame.
  if (volume != pushed_volume_ || pitch != pushed_pitch_ || loop != pushed_loop_) refresh();
  prune();
}

// Registers the designer-set fields and the calls that take no arguments; voices, the clock and
// the pushed copies are runtime state and stay out.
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
