// The OpenAL Soft output: one source per voice from a bounded pool, one buffer per clip.
#include <AL/al.h>
#include <AL/alc.h>
// The browser's OpenAL (Web Audio) has no extension header and no device clock.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/platform/main_loop.h"
#ifndef __EMSCRIPTEN__
#include "engine/platform/shared_library.h"
#endif

namespace engine {
namespace {
// Output buffering is period x periods: 8 ms x 3 = 24 ms, inside the 30 ms the game allows (the
// library's own default is about 60 ms, which a player hears as a late shot).
constexpr int kRate = 48000;
constexpr int kPeriodFrames = 384;
constexpr int kPeriods = 3;
// An upper bound on voices sounding at once. The library may grant fewer, and free_source copes
// with that as well.
constexpr size_t kMaxSources = 128;
// A source at pitch 0 would never move through its samples and so never finish, and a negative
// pitch is not valid; set() raises both to this.
constexpr float kMinPitch = 0.01f;

// OpenAL Soft takes its buffer metrics only from a config file; ALSOFT_CONF names an extra one
// read when the library first starts. A player's own ALSOFT_CONF wins.
class LatencyConfig {
 public:
  LatencyConfig() {
    if (std::getenv("ALSOFT_CONF")) {
      kept_user_ = true;
      return;
    }
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string tmpl = dir + "/salvo-alsoft-XXXXXX";
    // mkstemp fills in the X characters in place and creates the file, so two running games get
    // different names.
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return;
    char text[160];
    int n = std::snprintf(text, sizeof text, "[general]\nfrequency = %d\nperiod_size = %d\nperiods = %d\n", kRate,
                          kPeriodFrames, kPeriods);
    // A short write counts as a failure, so the library is not pointed at half a configuration.
    bool ok = n > 0 && write(fd, text, size_t(n)) == n;
    close(fd);
    if (!ok) {
      unlink(tmpl.c_str());
      return;
    }
    // Set only once the file is complete; a non-empty path is what tells the destructor that there
    // is something to undo.
    path_ = tmpl;
    setenv("ALSOFT_CONF", path_.c_str(), 1);
  }
  ~LatencyConfig() {
    if (path_.empty()) return;
    unsetenv("ALSOFT_CONF");  // read once at start-up; child processes should not inherit it
    unlink(path_.c_str());
  }
  bool kept_user() const { return kept_user_; }

 private:
  std::string path_;
  bool kept_user_ = false;
};

#ifndef __EMSCRIPTEN__
// alsa-lib prints its own errors to stderr ("ALSA lib pcm.c:2666: Unknown PCM default", about ten
// on a machine without a sound card) while OpenAL Soft looks for an output; they become debug lines.
extern "C" void alsa_error_to_debug(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  log_debug(std::string("audio: ALSA ") + (file ? file : "?") + ":" + std::to_string(line) + " (" +
            (function ? function : "?") + ") " + text + (err ? std::string(": ") + std::strerror(-err) : ""));
}

void route_alsa_errors() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static platform::SharedLibrary alsa("ALSA", {"libasound.so.2"});
  SetHandler set = nullptr;
  alsa.find(set, "snd_lib_error_set_handler");
  if (set) set(&alsa_error_to_debug);  // no ALSA at all: nothing would print either
}
#endif

// OpenAL Soft's own errors ("AL lib: (EE) ...") go to stderr unless ALSOFT_LOGLEVEL says
// otherwise; a player's own setting, or --verbose, keeps them.
class QuietProbe {
 public:
  QuietProbe() {
#ifndef __EMSCRIPTEN__
    route_alsa_errors();
#endif
    if (log_verbose() || std::getenv("ALSOFT_LOGLEVEL")) return;
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    set_ = true;
  }
  ~QuietProbe() {
    if (set_) unsetenv("ALSOFT_LOGLEVEL");  // read once at start-up
  }

 private:
  bool set_ = false;
};

// The output's own clock, for starts placed inside a frame. The mixer starts a source only at the
// beginning of its next period, so a delay counted from the call would land anywhere in that
// period; counted instead from a point on the output clock that moves with the game's frames, every
// placed start lands on its sample. The point is the highest (output clock - game clock) seen,
// plus a period for a mix that begins between reading the clock and the start.
class OutputClock {
 public:
  OutputClock(ALCdevice* dev, double period) : dev_(dev), period_(period) {
#ifdef ALC_SOFT_device_clock
    if (alcIsExtensionPresent(dev, "ALC_SOFT_device_clock"))
      get64_ = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(dev, "alcGetInteger64vSOFT"));
#endif
  }
  void step(double real_dt) {
    game_ += real_dt;
    if (!get64_) return;
    // A slow fall (a millisecond a second) lets the point follow a clock that drifts back.
    offset_ = std::max(offset_ - real_dt * 1e-3, now() - game_);
  }
  // Seconds of silence ahead of a start `delay` seconds after this frame's moment.
  double lead(double delay) {
    if (!get64_) return delay;
    const double out = now();
    if (offset_ < -1e8) offset_ = out - game_;
    return std::max(0.0, game_ + offset_ + period_ + delay - out);
  }

 private:
  double now() const {
    int64_t ns = 0;
#ifdef ALC_SOFT_device_clock
    ALCint64SOFT v = 0;
    get64_(dev_, ALC_DEVICE_CLOCK_SOFT, 1, &v);
    ns = v;
#endif
    return double(ns) * 1e-9;
  }
  ALCdevice* dev_;
  double period_;
#ifdef ALC_SOFT_device_clock
  LPALCGETINTEGER64VSOFT get64_ = nullptr;
#else
  void* get64_ = nullptr;
#endif
  double game_ = 0.0, offset_ = -1e9;
};

class OpenAlAudio final : public AudioDevice {
 public:
  OpenAlAudio(ALCdevice* dev, ALCcontext* ctx, double period) : dev_(dev), ctx_(ctx), clock_out_(dev, period) {}
  ~OpenAlAudio() override {
    for (auto& s : sources_) alSourceStop(s.id), alSourcei(s.id, AL_BUFFER, 0), alDeleteSources(1, &s.id);
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
    for (auto& [key, id] : silences_) alDeleteBuffers(1, &id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx_);
    alcCloseDevice(dev_);
  }

  bool is_null() const override { return false; }

  // The listener's gain scales every source.
  void apply_master(float v) override { alListenerf(AL_GAIN, v); }

  unsigned start(const Voice& v, float volume, float pitch) override {
    if (!v.clip || v.clip->samples.empty()) return 0;
    ALuint buffer = buffer_for(v.clip);
    size_t i = free_source();
    if (!buffer || i == kNone) return 0;
    Source& s = sources_[i];
    s.buffer = buffer;
    s.gain = volume;
    s.fade_left = s.fade_total = 0.0f;
    alSourcei(s.id, AL_SOURCE_RELATIVE, AL_TRUE);  // 2D: no position, no distance fall-off
    alSource3f(s.id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(s.id, AL_ROLLOFF_FACTOR, 0.0f);
    // A start inside the frame: silence queued ahead of the clip on the same source, so the two
    // join sample-exactly. The silence plays at the voice's pitch too, hence its length.
    const bool placed = v.delay > 0.0f && v.position <= 0.0f;
    ALuint lead = placed ? silence_for(v.clip->sample_rate, float(clock_out_.lead(v.delay)) * std::max(kMinPitch, pitch)) : 0;
    if (lead) {
      const ALuint queue[2] = {lead, buffer};
      alSourcei(s.id, AL_BUFFER, 0);
      alSourceQueueBuffers(s.id, 2, queue);
    } else {
      alSourcei(s.id, AL_BUFFER, ALint(buffer));
    }
    // A looping queue would repeat the silence: the loop is switched on once the silence is done.
    s.loop_after_lead = lead && v.loop;
    s.wants_loop = v.loop;
    set(s, pitch, v.loop && !lead);
    if (v.position > 0.0f) alSourcef(s.id, AL_SEC_OFFSET, v.position);
    alSourcePlay(s.id);
    s.busy = true;
    s.started = ++clock_;
    return unsigned(s.gen) << 16 | unsigned(i + 1);
  }

  void update(unsigned h, float volume, float pitch, bool loop) override {
    if (Source* s = find(h)) {
      s->gain = volume;
      set(*s, pitch, loop && !s->loop_after_lead);
      if (s->loop_after_lead) s->wants_loop = loop;
    }
  }

  void stop(unsigned h) override {
    if (Source* s = find(h)) release(*s);
  }

  // The gain steps down once a frame; the mixer smooths each step over its own update.
  void fade_out(unsigned h, float seconds) override {
    Source* s = find(h);
    if (!s || (s->fade_total > 0.0f && s->fade_left <= seconds)) return;
    s->fade_left = s->fade_total = std::max(seconds, 1e-3f);
  }

  bool playing(unsigned h) const override {
    const Source* s = const_cast<OpenAlAudio*>(this)->find(h);
    if (!s) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(s->id, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
  }

  void set_paused(bool paused) override {
    if (paused) {
      for (auto& s : sources_) {
        ALint state = AL_STOPPED;
        if (s.busy) alGetSourcei(s.id, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) alSourcePause(s.id), paused_.push_back(s.id);
      }
      return;
    }
    for (ALuint id : paused_) {
      ALint state = AL_STOPPED;
      alGetSourcei(id, AL_SOURCE_STATE, &state);
      if (state == AL_PAUSED) alSourcePlay(id);
    }
    paused_.clear();
  }

  // A fade steps and a loop behind its lead starts looping in advance(), frame by frame.
  bool changing() const override {
    return std::any_of(sources_.begin(), sources_.end(),
                       [](const Source& s) { return s.busy && (s.fade_total > 0.0f || s.loop_after_lead); });
  }

  // The mixer keeps its own time; here fades step, loops behind a lead of silence start looping,
  // and buffers of clips nobody holds any more go.
  void advance(float real_dt) override {
    clock_out_.step(real_dt);
    for (auto& s : sources_) {
      if (!s.busy) continue;
      if (s.fade_total > 0.0f) {
        s.fade_left -= real_dt;
        if (s.fade_left <= 0.0f) {
          release(s);
          continue;
        }
        alSourcef(s.id, AL_GAIN, std::max(0.0f, s.gain) * s.fade_left / s.fade_total);
      }
      if (s.loop_after_lead) {
        ALint done = 0;
        alGetSourcei(s.id, AL_BUFFERS_PROCESSED, &done);
        if (done > 0) {
          ALuint lead = 0;
          alSourceUnqueueBuffers(s.id, 1, &lead);
          s.loop_after_lead = false;
          alSourcei(s.id, AL_LOOPING, s.wants_loop ? AL_TRUE : AL_FALSE);
        }
      }
    }
    if (++frames_ % 120 != 0) return;
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      if (!it->second.clip.expired()) {
        ++it;
        continue;
      }
      for (auto& s : sources_)
        if (s.buffer == it->second.id) release(s);
      alDeleteBuffers(1, &it->second.id);
      it = buffers_.erase(it);
    }
  }

 private:
  static constexpr size_t kNone = size_t(-1);
  struct Source {
    ALuint id = 0;
    uint16_t gen = 1;
    bool busy = false;
    ALuint buffer = 0;
    unsigned long started = 0;
    float gain = 1.0f;
    float fade_left = 0.0f, fade_total = 0.0f;
    bool loop_after_lead = false, wants_loop = true;
  };
  struct Buffer {
    std::weak_ptr<const SoundClip> clip;
    ALuint id = 0;
  };
  std::vector<ALuint> paused_;  // sources set_paused held, to carry on

  static void set(const Source& s, float pitch, bool loop) {
    const float fade = s.fade_total > 0.0f ? s.fade_left / s.fade_total : 1.0f;
    alSourcef(s.id, AL_GAIN, std::max(0.0f, s.gain) * fade);
    alSourcef(s.id, AL_PITCH, std::max(kMinPitch, pitch));
    alSourcei(s.id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }

  // Silence buffers by rate and length, in steps of a quarter millisecond: a start lands within
  // that of its time, and a few dozen small buffers serve every delay a frame can need.
  ALuint silence_for(int rate, float seconds) {
    const int steps = int(std::lround(seconds * 4000.0f));
    if (steps <= 0 || rate <= 0) return 0;
    const uint64_t key = uint64_t(rate) << 32 | uint32_t(steps);
    if (auto it = silences_.find(key); it != silences_.end()) return it->second;
    const std::vector<int16_t> zeros(size_t(std::max(1L, std::lround(steps * rate / 4000.0))), 0);
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, AL_FORMAT_MONO16, zeros.data(), ALsizei(zeros.size() * sizeof(int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return 0;
    }
    silences_.emplace(key, id);
    return id;
  }

  Source* find(unsigned h) {
    // Undoes the packing in start(): 65537 gives slot 0. Handle 0 wraps round to a huge index and
    // is refused below.
    size_t i = size_t(h & 0xFFFFu) - 1;
    if (!h || i >= sources_.size()) return nullptr;
    Source& s = sources_[i];
    return s.busy && s.gen == uint16_t(h >> 16) ? &s : nullptr;
  }

  void release(Source& s) {
    alSourceStop(s.id);
    alSourcei(s.id, AL_BUFFER, 0);
    s.buffer = 0;
    s.busy = false;
    s.fade_left = s.fade_total = 0.0f;
    s.loop_after_lead = false;
    if (++s.gen == 0) s.gen = 1;
  }

  // An idle source, one that has finished, a new one, or at the limit the oldest voice.
  size_t free_source() {
    size_t oldest = kNone;
    for (size_t i = 0; i < sources_.size(); ++i) {
      Source& s = sources_[i];
      if (s.busy) {
        ALint state = AL_STOPPED;
        alGetSourcei(s.id, AL_SOURCE_STATE, &state);
        // Voices that ran out are noticed here, not when they end, so a source can stay marked
        // busy after its sound is over. A paused one is not taken as finished.
        if (state == AL_STOPPED) release(s);
      }
      if (!s.busy) return i;
      if (oldest == kNone || s.started < sources_[oldest].started) oldest = i;
    }
    if (sources_.size() < kMaxSources) {
      // Clears any earlier error, so that the check below speaks for this call alone.
      alGetError();
      ALuint id = 0;
      alGenSources(1, &id);
      if (alGetError() == AL_NO_ERROR) {
        sources_.push_back(Source{id});
        return sources_.size() - 1;
      }
    }
    // Reached at the limit, or when the library grants no more sources. With no source at all,
    // kNone is returned.
    if (oldest != kNone) release(sources_[oldest]);
    return oldest;
  }

  ALuint buffer_for(const SoundClipPtr& clip) {
    // Clips are looked up by address, which can be reused after a clip dies, so the weak pointer
    // must be checked as well.
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end() && !it->second.clip.expired()) return it->second.id;
    if (it != buffers_.end()) {  // a new clip at the address of one that went
      for (auto& s : sources_)
        if (s.buffer == it->second.id) release(s);
      alDeleteBuffers(1, &it->second.id);
      buffers_.erase(it);
    }
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    // The size is in bytes: 1000 samples are 2000. OpenAL copies the samples during this call.
    alBufferData(id, AL_FORMAT_MONO16, clip->samples.data(), ALsizei(clip->samples.size() * sizeof(int16_t)),
                 clip->sample_rate);
    // A failed buffer is not cached, so the next start of this clip tries again.
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      log_error("audio: the sound \"" + clip->path + "\" could not be handed to the output; it is silent");
      return 0;
    }
    buffers_.emplace(clip.get(), Buffer{clip, id});
    return id;
  }

  ALCdevice* dev_;
  ALCcontext* ctx_;
  OutputClock clock_out_;
  std::vector<Source> sources_;
  std::unordered_map<const SoundClip*, Buffer> buffers_;
  std::unordered_map<uint64_t, ALuint> silences_;
  unsigned long clock_ = 0, frames_ = 0;
};

void report(ALCdevice* dev, bool user_config) {
  ALCint rate = 0, refresh = 0;
  alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
  alcGetIntegerv(dev, ALC_REFRESH, 1, &refresh);
  char text[320];
  const char* name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
  double period_ms = refresh > 0 ? 1000.0 / refresh : 0.0;
  int n = user_config
              ? std::snprintf(text, sizeof text, "audio: OpenAL Soft on \"%s\", %d Hz, period %.1f ms (periods as $ALSOFT_CONF sets them)",
                              name ? name : "?", rate, period_ms)
              : std::snprintf(text, sizeof text, "audio: OpenAL Soft on \"%s\", %d Hz, period %.1f ms x %d = %.1f ms",
                              name ? name : "?", rate, period_ms, kPeriods, period_ms * kPeriods);
  std::string line(text, size_t(std::max(0, std::min(n, int(sizeof text) - 1))));
#ifdef ALC_SOFT_device_clock
  if (alcIsExtensionPresent(dev, "ALC_SOFT_device_clock")) {
    auto get64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(dev, "alcGetInteger64vSOFT"));
    ALCint64SOFT latency_ns = 0;
    if (get64) get64(dev, ALC_DEVICE_LATENCY_SOFT, 1, &latency_ns);
    if (latency_ns > 0) {
      std::snprintf(text, sizeof text, ", device latency %.1f ms", double(latency_ns) / 1e6);
      line += text;
    }
  }
#endif
  log_debug(line);
}

std::unique_ptr<AudioDevice> open_openal() {
  ALCdevice* dev = nullptr;
  bool user_config = false;
  {
    LatencyConfig config;
    QuietProbe quiet;
    user_config = config.kept_user();
    dev = alcOpenDevice(nullptr);
  }
  if (!dev) {
    log_warning("sound is off: no audio output device could be opened (--verbose says why)");
    return nullptr;
  }
  const ALCint attrs[] = {ALC_FREQUENCY, kRate, ALC_REFRESH, kRate / kPeriodFrames, 0};
  // The browser's Web Audio keeps its own rate and latency and refuses these attributes.
  ALCcontext* ctx = alcCreateContext(dev, platform::in_browser() ? nullptr : attrs);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    log_warning("sound is off: the audio output did not start");
    return nullptr;
  }
  report(dev, user_config);
  ALCint refresh = 0;
  alcGetIntegerv(dev, ALC_REFRESH, 1, &refresh);
  return std::make_unique<OpenAlAudio>(dev, ctx, refresh > 0 ? 1.0 / refresh : double(kPeriodFrames) / kRate);
}
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::make_openal() {
  // The reason for a failure is already logged, and the game goes on with the null output.
  if (auto d = open_openal()) return d;
  return make_null();
}

}  // namespace engine
