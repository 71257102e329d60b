#pragma once
// What each gun has fired: rounds, bursts, the longest burst and the measured rate of the last
// burst of five rounds or more, kept per gun in the settings store (settings::stat_rounds and its
// three siblings) and shown on the gun side as the RECORD readout beside the design rate.
//
// A burst is one press of the trigger that fired at least one round. The triggers report each
// shot (`fired`) and each letting go (`let_go`: a release, or the gun side put away with the
// finger still down); the burst is added to the gun's record and saved only then, in one store
// transaction, so a killed process loses at most the burst in progress. Times are game time, so
// slow motion leaves the measured rate as it is.
#include <array>
#include <string>
#include <string_view>

#include "engine/behaviour.h"

namespace engine {
class SettingsStore;
}

namespace records {

struct GunStats {
  int rounds = 0;   // all rounds fired with the gun
  int bursts = 0;   // presses that fired at least one round
  int longest = 0;  // the most rounds of one burst
  int rpm = 0;      // rate of the last burst of kRatedBurst rounds or more; 0 before one
};

// The least burst whose rate is measured: shorter ones are too few intervals to say much.
inline constexpr int kRatedBurst = 5;

// `s` with one finished burst of `rounds` added, its first and last shots `span` game seconds apart.
GunStats add_burst(GunStats s, int rounds, float span);
// Rounds a minute of `rounds` shots spread over `span` seconds: (rounds - 1) x 60 / span, rounded.
int rounds_per_minute(int rounds, float span);

GunStats load(const engine::SettingsStore& store, std::string_view gun);
void write(engine::SettingsStore& store, std::string_view gun, const GunStats& s);

// The readout's three lines: rounds and bursts, the longest burst, the measured rate beside the
// design rate; `design_interval` is the gun's `fireRate` (0 when not known).
std::array<std::string, 3> readout(const GunStats& s, float design_interval);

}  // namespace records

// The RECORD readout on the gun side, and the bookkeeping of the burst in progress.
class gun_record : public engine::Behaviour {
 public:
  // The shown name of the gun open on the gun side ("MG4"); set by the gun scene at each set-up.
  static inline std::string gun;
  // The burst in progress: rounds so far, game times of its first and last shot.
  static inline int burst_rounds = 0;
  static inline float burst_first = 0.0f, burst_last = 0.0f;
  // Bumped whenever a record changes, so the readout knows to write its text again.
  static inline int changes = 0;

  // The gun scene has spawned `name`: records go to it from now on.
  static void open(std::string_view name);
  // One shot of the open gun at game time `t`.
  static void fired(float t);
  // The trigger is let go: a burst that fired is added to the open gun's record and saved.
  static void let_go(engine::SettingsStore& store);

  void on_activate() override;
  void on_frame() override;

 private:
  // The gun's design interval, from the trigger on "trigger"; 0 until one is found.
  float design_interval();

  int shown_changes_ = -1;
  std::string shown_gun_;
  float shown_interval_ = -1.0f;
};
