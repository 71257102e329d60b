/*
 * Checks sound playback from the source component down to the output device, and the WAV reader
 * that feeds it. Source tests count fixed frames on the null output, so no hardware or waiting is
 * involved. WAV tests build files byte by byte and compare the decoded samples or the logged
 * error. Variation and voice stealing are watched through a recording device passed to the world
 * as a service. The last test opens OpenAL Soft on its null backend and is the one that waits on
 * the real clock.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
// Clip lengths such as 0.25 and 0.5 s are whole numbers of these frames, so the frame counts below
// are exact.
constexpr float kDt = 0.125f;

// Makes a clip in memory with seconds * rate equal samples: tone(0.5f) has 4000. The path is the
// same for every tone, so tests tell clips apart by pointer.
SoundClipPtr tone(float seconds, int rate = 8000) {
  auto c = std::make_shared<SoundClip>();
  c->path = "test/tone";
  c->sample_rate = rate;
  c->samples.assign(size_t(seconds * float(rate)), 1000);
  return c;
}

// A source on an object in a world with the null output, stepped at a fixed frame time.
class SourceTest : public ::testing::Test {
 protected:
  // fixed_dt has to be set before the first frame, which is used up here so that later frames each
  // last kDt.
  SourceTest() {
    world.time().fixed_dt = kDt;
    src = world.create("SoundObj")->add<SoundSource>();
    world.run_frames(1);  // the first frame has no length
  }
  void frames(int n) { world.run_frames(n); }
  // Frames until the source falls silent (a cap shows it never does).
  int frames_until_silent(int cap = 100) {
    // Counts from 1, so the result is the number of frames run. The value -1 stands for a source
    // still playing at the cap, which no expected count can match.
    for (int i = 1; i <= cap; ++i) {
      frames(1);
      if (!src->is_playing()) return i;
    }
    return -1;
  }

  World world;
  // A plain pointer to a component created in the world, valid as long as that world and its
  // object are.
  SoundSource* src;
};

// The time heard is the clip length divided by the pitch: 0.5 s takes 4 frames at pitch 1, 2 at
// pitch 2 and 8 at pitch 0.5.
TEST_F(SourceTest, PlayLastsTheClipTimesThePitch) {
  struct Case {
    float pitch;
    int frames;
  } cases[] = {{1.0f, 4}, {2.0f, 2}, {0.5f, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    src->clip = tone(0.5f);
    src->pitch = c.pitch;
    src->play();
    EXPECT_TRUE(src->is_playing());
    EXPECT_EQ(frames_until_silent(), c.frames);
    EXPECT_EQ(src->voices(), 0);
  }
  ASSERT_TRUE(world.audio().is_null());
}

TEST_F(SourceTest, PitchChangesReachTheVoiceThatIsPlaying) {
  src->clip = tone(1.0f);
  src->play();
  frames(2);          // a quarter gone
  src->set_pitch(3.0f);  // the other three quarters at triple speed: 0.25 s, two frames
  EXPECT_EQ(frames_until_silent(), 2);

  src->pitch = 1.0f;
  src->play();
  frames(2);
  src->pitch = 3.0f;  // written as a field, as the game logic does; picked up within the frame
  EXPECT_EQ(frames_until_silent(), 2);
}

TEST_F(SourceTest, LoopKeepsPlayingUntilStopped) {
  src->clip = tone(0.25f);
  src->loop = true;
  src->play();
  // Twenty frames are 2.5 s, ten passes of the clip, and it must still be one voice.
  frames(20);
  EXPECT_TRUE(src->is_playing());
  EXPECT_EQ(src->voices(), 1);
  src->loop = false;  // the loop ends at the end of the pass it is in
  // Any positive count passes. It fails at -1, when the voice still loops after 100 frames.
  EXPECT_GT(frames_until_silent(), 0);

  src->loop = true;
  src->play();
  frames(3);
  src->stop();
  // No frame runs in between, so stop() has to take effect at once.
  EXPECT_FALSE(src->is_playing());
}

// Three of the clip's four frames have passed when play() comes again. A voice that simply went on
// would end after one more frame, and a second voice would show in voices().
TEST_F(SourceTest, PlayRestartsTheMainVoice) {
  src->clip = tone(0.5f);
  src->play();
  frames(3);
  src->play();
  EXPECT_EQ(src->voices(), 1);
  EXPECT_EQ(frames_until_silent(), 4);  // the whole clip again
}

TEST_F(SourceTest, PlayOnceLayersVoicesUpToTheLimit) {
  src->clip = tone(2.0f);
  src->loop = true;
  src->play();
  SoundClipPtr shot = tone(0.5f);
  src->play_once(shot);
  src->play_once(shot);
  EXPECT_EQ(src->voices(), 3);  // over what is playing, not instead of it
  frames(4);
  EXPECT_EQ(src->voices(), 1);  // the shots have ended, the loop goes on

  // The limit counts the play_once voices and leaves out the main one, so the loop survives forty
  // shots and the total is the limit plus one.
  for (int i = 0; i < 40; ++i) src->play_once(shot);
  frames(1);  // the voices that made way have faded out
  EXPECT_EQ(src->voices(), 1 + SoundSource::kMaxExtraVoices);
  // With the frame above this makes five frames, more than the four a shot lasts.
  frames(4);
  EXPECT_EQ(src->voices(), 1);

  src->play_once(nullptr);  // a designer field left empty: nothing to hear, nothing breaks
  src->stop();
  EXPECT_EQ(src->voices(), 0);
  EXPECT_FALSE(src->is_playing());
}

// play_on_awake is set while the object is active and takes effect when it is activated again.
// Deactivation ends the main voice and the extra ones alike, without a frame having to run.
TEST_F(SourceTest, DeactivationSilencesAndPlayOnAwakeReplays) {
  src->clip = tone(1.0f);
  src->play_on_awake = true;
  src->object().set_active(false);
  EXPECT_FALSE(src->is_playing());
  src->object().set_active(true);
  EXPECT_TRUE(src->is_playing());
  src->play_once(tone(1.0f));
  src->object().set_active(false);
  EXPECT_EQ(src->voices(), 0);
}

// ---- WAV files -----------------------------------------------------------------------------

std::string u16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
// WAV numbers are little-endian, so the low half comes first: 22050 is 0x5622 and becomes the
// bytes 22 56 00 00.
std::string u32(unsigned v) { return u16(v & 0xFFFF) + u16(v >> 16); }
// Writes the 16-byte form of the chunk; tag 1 is plain PCM. The block is the size of one sample
// across all channels: 16-bit stereo gives 2 * 16 / 8 = 4 bytes, so at 22050 Hz the byte rate is
// 88200.
std::string fmt_chunk(unsigned tag, unsigned channels, unsigned rate, unsigned bits) {
  unsigned block = channels * bits / 8;
  return "fmt " + u32(16) + u16(tag) + u16(channels) + u32(rate) + u32(rate * block) + u16(block) + u16(bits);
}
// The size field counts the four letters of "WAVE" and the chunks, but not the eight bytes before
// them.
std::string riff(const std::string& chunks) { return "RIFF" + u32(unsigned(4 + chunks.size())) + "WAVE" + chunks; }
// RIFF chunks start at even offsets, so an odd body gets a zero byte after it. The size field
// keeps the unpadded length: three bytes are written as size 3 and take up four.
std::string data_chunk(const std::string& bytes) {
  return "data" + u32(unsigned(bytes.size())) + bytes + (bytes.size() % 2 ? std::string(1, '\0') : "");
}

class WavTest : public ::testing::Test {
 protected:
  WavTest() {
    root_ = fs::temp_directory_path() /
            ("salvo-wav-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "sounds");
    assets = std::make_unique<Assets>(std::vector<fs::path>{root_});
  }
  ~WavTest() override { fs::remove_all(root_); }
  void write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the bytes as they are, and writing a std::string carries on past zero
    // bytes, which these files are full of.
    std::ofstream(root_ / "sounds" / (name + ".wav"), std::ios::binary) << bytes;
  }
  fs::path root_;
  std::unique_ptr<Assets> assets;
};

TEST_F(WavTest, DecodesPcmToMono) {
  // Two stereo pairs, each averaged to one sample: (1000 + 3000) / 2 = 2000 and (-2000 - 4000) / 2
  // = -3000.
  std::string stereo16 = u16(1000) + u16(3000) + u16(uint16_t(-2000)) + u16(uint16_t(-4000));
  // The unknown LIST chunk comes first and has an odd size. A reader that skips three bytes
  // without the padding byte would miss the fmt chunk.
  write("stereo16", riff("LIST" + u32(3) + "abc" + std::string(1, '\0') + fmt_chunk(1, 2, 22050, 16) + data_chunk(stereo16)));
  // Expected values follow (byte - 128) * 32767 / 128: 128 gives 0, 255 gives 32511 and 0 gives
  // -32767. Three bytes also make the data chunk need padding.
  write("mono8", riff(fmt_chunk(1, 1, 8000, 8) + data_chunk(std::string{char(128), char(255), char(0)})));
  // The header promises 400 bytes and four follow, so two samples are decoded and no error is
  // logged.
  write("cut", riff(fmt_chunk(1, 1, 8000, 16) + "data" + u32(400) + u16(500) + u16(600)));

  struct Case {
    const char* name;
    int rate;
    std::vector<int16_t> samples;
  } cases[] = {
      {"stereo16", 22050, {2000, -3000}},
      {"mono8", 8000, {0, 32511, -32767}},  // unsigned bytes around 128
      {"cut", 8000, {500, 600}},  // a cut-short data chunk plays what is there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    SoundClipPtr s = assets->sound(c.name);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->silent_placeholder);
    EXPECT_EQ(s->sample_rate, c.rate);
    EXPECT_EQ(s->samples, c.samples);
    EXPECT_EQ(log.count(LogLevel::error), 0);
  }
}

// Cue points split a file into takes; points at 0, past the end or repeated mark nothing.
TEST_F(WavTest, CuePointsSplitAClipIntoTakes) {
  // A cue entry is 24 bytes: id, position, the name of the data chunk, two offsets left at zero,
  // and the sample offset. The wanted sample is written both as position and as offset, so a
  // reader may use either.
  const auto cue_chunk = [&](std::vector<uint32_t> at) {
    std::string body = u32(uint32_t(at.size()));
    for (size_t i = 0; i < at.size(); ++i) body += u32(uint32_t(i + 1)) + u32(at[i]) + "data" + u32(0) + u32(0) + u32(at[i]);
    return "cue " + u32(uint32_t(body.size())) + body;
  };
  std::string pcm;
  for (int i = 1; i <= 6; ++i) pcm += u16(uint16_t(i * 100));
  // The points are unsorted on purpose. Of 4, 2, 2, 0 and 99 just 2 and 4 mark a cut in six
  // samples, giving the ranges 0-2, 2-4 and 4-6.
  write("takes", riff(fmt_chunk(1, 1, 8000, 16) + cue_chunk({4, 2, 2, 0, 99}) + data_chunk(pcm)));
  write("cue_last", riff(fmt_chunk(1, 1, 8000, 16) + data_chunk(pcm) + cue_chunk({3})));

  SoundClipPtr s = assets->sound("takes");
  // The first take is the clip's own samples and the others are in takes, so take_count() is one
  // more than the size of that list.
  EXPECT_EQ(s->samples, (std::vector<int16_t>{100, 200}));
  ASSERT_EQ(s->take_count(), 3u);
  EXPECT_EQ(s->takes[0]->samples, (std::vector<int16_t>{300, 400}));
  EXPECT_EQ(s->takes[1]->samples, (std::vector<int16_t>{500, 600}));
  EXPECT_EQ(s->takes[1]->sample_rate, 8000);
  EXPECT_EQ(assets->sound("cue_last")->take_count(), 2u) << "a cue chunk after the data counts too";
}

// A file that cannot be used still gives a clip, marked as a placeholder and of zero length, with
// a single error naming file and reason. Unlike a data chunk that is cut short, an fmt chunk
// running past the end makes the file unusable.
TEST_F(WavTest, DamagedFilesGiveOneErrorAndASilentClip) {
  std::string pcm = data_chunk(u16(1) + u16(2));
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"text", "this is no sound", "not a RIFF/WAVE file"},
      {"empty", "", "not a RIFF/WAVE file"},
      {"adpcm", riff(fmt_chunk(2, 1, 8000, 4) + pcm), "unsupported sample format"},
      {"data_first", riff(pcm + fmt_chunk(1, 1, 8000, 16)), "data chunk comes before the fmt chunk"},
      {"no_data", riff(fmt_chunk(1, 1, 8000, 16)), "no data chunk"},
      {"short_fmt", riff("fmt " + u32(8) + u16(1) + u16(1) + u32(8000) + pcm), "fmt chunk is too short"},
      {"long_chunk", riff("fmt " + u32(9999) + u16(1)), "runs past the end"},
      {"bad_rate", riff(fmt_chunk(1, 1, 12, 16) + pcm), "sample rate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.bytes);
    // The capture starts after the file is written and lasts for one case, so the count of one
    // covers both lookups of this clip.
    LogCapture log;
    SoundClipPtr s = assets->sound(c.name);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->silent_placeholder);
    EXPECT_EQ(s->length(), 0.0f);
    ASSERT_EQ(log.count(LogLevel::error), 1);
    EXPECT_TRUE(log.contains(std::string(c.name) + ".wav: not a usable WAV file")) << log.lines()[0].text;
    EXPECT_TRUE(log.contains(c.why)) << log.lines()[0].text;
    EXPECT_EQ(assets->sound(c.name), s);  // cached, so reported once
    EXPECT_EQ(log.count(LogLevel::error), 1);
  }
  LogCapture log;
  // The "sounds/" prefix is accepted in the request and left out of the reported name.
  EXPECT_TRUE(assets->sound("sounds/never_made")->silent_placeholder);
  EXPECT_TRUE(log.contains("no sound \"never_made\""));
}

TEST_F(WavTest, ASilentClipPlaysAsNothingAndTheGameGoesOn) {
  write("broken", "RIFF");
  // This world has assets of its own on the same folder, so it reads the broken file itself and
  // logs the one error counted at the end. Playing the clip twice and running frames must add no
  // more.
  World w({root_});
  auto* src = w.create("s")->add<SoundSource>();
  LogCapture log;
  src->clip = w.assets().sound("broken");
  src->play();
  src->play_once(src->clip);
  EXPECT_FALSE(src->is_playing());
  EXPECT_EQ(src->voices(), 0);
  w.run_frames(3);
  EXPECT_EQ(log.count(LogLevel::error), 1);
}

// ---- variation, voice stealing, placed starts -----------------------------------------------

// Remembers what each voice was started with, and which were faded or stopped.
class ProbeAudio final : public AudioDevice {
 public:
  struct Start {
    SoundClipPtr clip;
    float volume, pitch, delay;
  };
  // Reports itself as a null output although it records the calls made to it.
  bool is_null() const override { return true; }
  // Handles are places in the list counted from 1, so handle 1 is starts[0] and 0 is never given
  // out. Clearing the list makes the numbering begin again.
  unsigned start(const Voice& v, float volume, float pitch) override {
    starts.push_back({v.clip, volume, pitch, v.delay});
    return unsigned(starts.size());
  }
  void update(unsigned, float, float, bool) override {}
  void stop(unsigned h) override { stopped.push_back(h); }
  void fade_out(unsigned h, float seconds) override { fades.push_back({h, seconds}); }
  // A voice never ends by itself here, so a source gets full through the number of plays alone,
  // whatever the clip length.
  bool playing(unsigned) const override { return true; }
  void advance(float) override {}
  std::vector<Start> starts;
  std::vector<unsigned> stopped;
  std::vector<std::pair<unsigned, float>> fades;
};

// The clip counts as its own first take, so n takes need n - 1 more in the list: with_takes(4)
// adds three.
SoundClipPtr with_takes(int n) {
  auto c = std::make_shared<SoundClip>(*tone(0.2f));
  for (int i = 1; i < n; ++i) c->takes.push_back(tone(0.2f));
  return c;
}

// A world with one source that plays into the probe, with its random numbers seeded by the test.
// The volume and pitch are not 1, so a test can see that variation is applied on top of them.
struct Probed {
  explicit Probed(uint64_t seed) : world({}, services()) {
    world.random().seed(seed);
    src = world.create("s")->add<SoundSource>();
    src->volume = 0.5f;
    src->pitch = 1.3f;
  }
  Services services() {
    Services s;
    s.audio = &probe;
    return s;
  }
  // Must stay above world. Members are built in order and destroyed in reverse, so the probe
  // exists when the world is given its address and outlives it.
  ProbeAudio probe;
  World world;
  SoundSource* src;
};

TEST(SoundVariation, TakesNeverRepeatAndEachPlayVariesWithinItsBounds) {
  const SoundClipPtr shot = with_takes(4);
  // Two worlds with the same seed get the same calls, so their choices must match play for play.
  Probed a(7), b(7);
  for (int i = 0; i < 80; ++i) a.src->play_once(shot), b.src->play_once(shot);
  std::vector<int> uses(4, 0);
  const SoundClip* last = nullptr;
  for (size_t i = 0; i < a.probe.starts.size(); ++i) {
    const auto& s = a.probe.starts[i];
    const SoundClip* take = s.clip.get();
    EXPECT_NE(take, last) << "play " << i << " repeats the take before it";
    last = take;
    // Adds 1 to the take whose pointer matches, with index 0 being the clip itself and 1 to 3 its
    // list. Over 80 plays the average is 20, so the lower bound of 10 leaves room for chance.
    for (size_t k = 0; k < 4; ++k) uses[k] += take == (k == 0 ? shot.get() : shot->takes[k - 1].get());
    EXPECT_GE(s.pitch, 1.3f * 0.97f);
    EXPECT_LE(s.pitch, 1.3f * 1.03f);
    // The volume is compared in decibels relative to the source's 0.5. The upper bound of 1.5 dB
    // is a factor of about 1.19, or a volume near 0.594.
    const float db = 20.0f * std::log10(s.volume / 0.5f);
    EXPECT_GE(db, -1.5f - 1e-3f);
    EXPECT_LE(db, 1.5f + 1e-3f);
    EXPECT_EQ(b.probe.starts[i].clip, s.clip) << "the same seed picks the same takes";
    EXPECT_EQ(b.probe.starts[i].pitch, s.pitch);
  }
  for (int n : uses) EXPECT_GE(n, 10) << "every take is heard";

  // A clip of one take is a sound meant to be the same every time.
  a.probe.starts.clear();
  a.src->play_once(tone(0.2f));
  ASSERT_EQ(a.probe.starts.size(), 1u);
  EXPECT_FLOAT_EQ(a.probe.starts[0].pitch, 1.3f);
  EXPECT_FLOAT_EQ(a.probe.starts[0].volume, 0.5f);
}

TEST(SoundVariation, AVoiceTakenForANewOneFadesOutInsteadOfBeingCut) {
  Probed p(1);
  // Three more plays than there are extra voices, so three have to make way. The probe numbers
  // voices from 1, so the ones faded must be 1, 2 and 3 in that order.
  for (int i = 0; i < SoundSource::kMaxExtraVoices + 3; ++i) p.src->play_once(tone(1.0f));
  ASSERT_EQ(p.probe.fades.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p.probe.fades[i].first, i + 1) << "the oldest go first";
    EXPECT_GE(p.probe.fades[i].second, 0.005f);
  }
  // Making room goes through fade_out() and not stop(), which would cut the sound off.
  EXPECT_TRUE(p.probe.stopped.empty());

  // On the null output the faded voice still sounds for a few milliseconds, then is gone.
  World w;
  // Frames of 4 ms are short enough to look at a voice in the middle of its fade.
  w.time().fixed_dt = 0.004f;
  auto* src = w.create("s")->add<SoundSource>();
  w.run_frames(1);
  for (int i = 0; i < SoundSource::kMaxExtraVoices + 1; ++i) src->play_once(tone(1.0f));
  w.run_frames(1);
  EXPECT_EQ(src->voices(), SoundSource::kMaxExtraVoices + 1) << "4 ms in, the faded voice is still heard";
  // Enough frames to cover the whole fade, with one extra because the division is rounded down.
  w.run_frames(int(SoundSource::kStealFade / 0.004f) + 1);
  EXPECT_EQ(src->voices(), SoundSource::kMaxExtraVoices);
}

TEST_F(SourceTest, APlacedStartWaitsItsDelayAndARepeatTooSoonIsLeftOut) {
  Cue cue;
  cue.delay = kDt;  // a frame of silence, then a clip of two frames
  src->play_once(tone(2 * kDt), cue);
  EXPECT_EQ(frames_until_silent(), 3);

  Cue thin;
  // The gap is one and a half frames, so a repeat is refused after one frame (0.125 s) and
  // accepted after two (0.25 s).
  thin.min_gap = 1.5f * kDt;
  // Shorter than a frame, so the sound is over when the repeat one frame later is refused: the gap
  // runs from the start, not the end. The refused tries do not restart it either, or the last play
  // would come too soon.
  SoundClipPtr brass = tone(0.1f);
  EXPECT_NE(src->play_once(brass, thin), 0u);
  EXPECT_EQ(src->play_once(brass, thin), 0u) << "the same frame: left out";
  // This tone has the same path and samples as the first, so the gap has to be kept per clip
  // object and not per path.
  EXPECT_NE(src->play_once(tone(0.1f), thin), 0u) << "another clip is not held back";
  frames(1);
  EXPECT_EQ(src->play_once(brass, thin), 0u) << "one frame later is still too soon";
  frames(1);
  EXPECT_NE(src->play_once(brass, thin), 0u);
}

// ---- the OpenAL Soft output, on its own null backend ----------------------------------------

TEST(OpenAlOutput, OpensWithShortBuffersAndTracksVoices) {
  // Set before the device is made, so that OpenAL Soft finds it when it chooses its backend.
  setenv("ALSOFT_DRIVERS", "null", 1);  // heard by no one, timed like a real device
  LogCapture log;
  auto dev = AudioDevice::make_openal();
  ASSERT_TRUE(dev);
  ASSERT_FALSE(dev->is_null()) << (log.lines().empty() ? "" : log.lines()[0].text);
  std::smatch m;
  std::string line = log.lines().empty() ? "" : log.lines()[0].text;
  // The first log line is expected to state the buffering as "= number ms", and the captured
  // number is the latency being limited.
  ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(= ([0-9.]+) ms)"))) << line;
  EXPECT_LE(std::stof(m[1]), 30.0f) << line;

  Voice v;
  v.clip = tone(0.4f, 48000);  // long enough to still sound when a busy machine gets back to us
  unsigned h = dev->start(v, 1.0f, 1.0f);
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(dev->playing(h));
  // The voice ends on the device's own clock, so the test polls for it. The deadline turns a voice
  // that never ends into a failed check instead of a hang.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (dev->playing(h) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(dev->playing(h));

  v.loop = true;
  unsigned looped = dev->start(v, 0.5f, 2.0f);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(dev->playing(looped));
  dev->stop(looped);
  EXPECT_FALSE(dev->playing(looped));
  EXPECT_FALSE(dev->playing(h));  // old handles stay harmless when their source is reused

  // A loop behind a lead of silence still loops once the silence is done, and a fade ends it.
  Voice late;
  late.clip = tone(0.05f, 48000);
  late.loop = true;
  late.delay = 0.02f;
  unsigned held = dev->start(late, 1.0f, 1.0f);
  ASSERT_NE(held, 0u);
  // Sleeping and advance() go together, because the device plays in real time while the lead and
  // the loop are followed up from frame to frame. Twenty steps of 16 ms are 0.32 s, far past the
  // 0.02 s lead.
  for (int i = 0; i < 20; ++i) {  // a third of a second of frames: the clip six times over
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    dev->advance(0.016f);
  }
  EXPECT_TRUE(dev->playing(held));
  dev->fade_out(held, 0.05f);
  EXPECT_TRUE(dev->playing(held)) << "a fade is not a stop";
  // Five steps hand the device 0.08 s, more than the fade of 0.05 s. There is no sleep, so the
  // fade is measured by the time given to advance().
  for (int i = 0; i < 5; ++i) dev->advance(0.016f);
  EXPECT_FALSE(dev->playing(held));
}

}  // namespace
