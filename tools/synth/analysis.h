#pragma once
// Measurements of rendered sounds, the same ones a sound designer reads off a meter: octave-band
// energies, the share of energy under a frequency, K-weighted loudness (integrated, gated, in
// LUFS) and a distance between two sounds' time-frequency fingerprints. The build's checks and
// `salvo_synth --measure` both use them, so the figures in a report and in a test agree.
#include <array>
#include <span>
#include <vector>

namespace synth {

// Octave bands by centre frequency, 31.5 Hz to 16 kHz.
inline constexpr std::array<double, 10> kOctaveCentres{31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
using OctaveEnergy = std::array<double, kOctaveCentres.size()>;

// Energy in each octave band of `s` (the whole span as one window).
OctaveEnergy octave_energy(std::span<const float> s, int sample_rate);
// The centre of the loudest band of `e`.
double loudest_octave(const OctaveEnergy& e);
// Share 0..1 of the energy of `s` below `hz`.
double share_below(std::span<const float> s, int sample_rate, double hz);
// Share 0..1 of the energy of `s` between `lo` and `hi` Hz.
double share_between(std::span<const float> s, int sample_rate, double lo, double hi);

// Integrated loudness of a mono signal: K-weighting, 400 ms blocks every 100 ms, the absolute
// (-70 LUFS) and relative (-10 LU) gates. A signal shorter than a block is measured as one block
// padded with silence, so a single shot reads as it would inside a quiet stretch.
double loudness_lufs(std::span<const float> s, int sample_rate);
// Largest absolute sample in dBFS (-200 for silence).
double peak_dbfs(std::span<const float> s);

// Band levels in dB over a few windows that widen with time (the attack in detail, the tail
// coarsely), relative to the loudest cell and floored 40 dB down (quieter cells are noise): level does not count, only
// how the energy is spread over frequency and time.
std::vector<double> fingerprint(std::span<const float> s, int sample_rate);
// The mean of the fingerprints of every take of `clip` as heard at `pitch`: what a run of shots
// sounds like, rather than one of them.
struct Clip;
std::vector<double> takes_fingerprint(const Clip& clip, double pitch = 1.0);
// Root-mean-square difference in dB of two fingerprints.
double fingerprint_distance(const std::vector<double>& a, const std::vector<double>& b);

// `s` played at `pitch` (faster and higher above 1), by linear interpolation, as a sound source's
// pitch plays it.
std::vector<float> resample(std::span<const float> s, double pitch);

// The figures a shot is judged by, as heard at `pitch`: the loudest octave and the energy share
// under 200 Hz of its first 100 ms, the share of 2-8 kHz in its first 20 ms, its loudness and peak.
struct ShotFigures {
  double loudest_octave = 0;
  double low_share = 0;
  double high_share = 0;
  double lufs = 0;
  double peak_db = 0;
};
ShotFigures shot_figures(std::span<const float> take, int sample_rate, double pitch = 1.0);

}  // namespace synth
