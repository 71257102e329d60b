#include "synth/analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

#include "synth/dsp.h"
#include "synth/render.h"

namespace synth {
namespace {

// Power spectrum of `s` zero-padded to a power of two: bin k holds |X_k|^2 for 0 <= k <= N/2,
// the bins above the middle folded onto their mirror images.
struct Spectrum {
  std::vector<double> power;
  double bin_hz = 0;
};

void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2.0 * kPi / static_cast<double>(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

Spectrum spectrum(std::span<const float> s, int sample_rate) {
  size_t n = 1;
  while (n < s.size()) n <<= 1;
  n = std::max<size_t>(n, 2);
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < s.size(); ++i) a[i] = s[i];
  fft(a);
  Spectrum out;
  out.bin_hz = static_cast<double>(sample_rate) / static_cast<double>(n);
  out.power.resize(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k) out.power[k] = std::norm(a[k]) * (k == 0 || k == n / 2 ? 1.0 : 2.0);
  return out;
}

double energy_between(const Spectrum& sp, double lo, double hi) {
  double sum = 0;
  for (size_t k = 1; k < sp.power.size(); ++k) {
    const double f = static_cast<double>(k) * sp.bin_hz;
    if (f >= lo && f < hi) sum += sp.power[k];
  }
  return sum;
}

OctaveEnergy bands_of(const Spectrum& sp) {
  OctaveEnergy e{};
  for (size_t b = 0; b < kOctaveCentres.size(); ++b)
    e[b] = energy_between(sp, kOctaveCentres[b] / std::sqrt(2.0), kOctaveCentres[b] * std::sqrt(2.0));
  return e;
}

// Second-order section in direct form I, double precision.
struct Section {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The K-weighting's two stages (a high shelf of about +4 dB above 1.5 kHz, then a highpass near
// 38 Hz), designed for the given rate by the bilinear transform.
std::vector<double> k_weighted(std::span<const float> s, int sample_rate) {
  const double fs = sample_rate;
  double k = std::tan(kPi * 1681.974450955533 / fs);
  const double q1 = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1.0 + k / q1 + k * k;
  Section shelf{(vh + vb * k / q1 + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q1 + k * k) / a0,
                2.0 * (k * k - 1.0) / a0, (1.0 - k / q1 + k * k) / a0};
  k = std::tan(kPi * 38.13547087602444 / fs);
  const double q2 = 0.5003270373238773;
  a0 = 1.0 + k / q2 + k * k;
  Section high{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q2 + k * k) / a0};
  std::vector<double> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) out[i] = high.run(shelf.run(s[i]));
  return out;
}

}  // namespace

OctaveEnergy octave_energy(std::span<const float> s, int sample_rate) { return bands_of(spectrum(s, sample_rate)); }

double loudest_octave(const OctaveEnergy& e) {
  return kOctaveCentres[static_cast<size_t>(std::max_element(e.begin(), e.end()) - e.begin())];
}

double share_between(std::span<const float> s, int sample_rate, double lo, double hi) {
  const Spectrum sp = spectrum(s, sample_rate);
  const double total = energy_between(sp, 0.0, 1e9);
  return total > 0 ? energy_between(sp, lo, hi) / total : 0.0;
}

double share_below(std::span<const float> s, int sample_rate, double hz) {
  return share_between(s, sample_rate, 0.0, hz);
}

double loudness_lufs(std::span<const float> s, int sample_rate) {
  const size_t block = static_cast<size_t>(0.4 * sample_rate), hop = block / 4;
  std::vector<float> padded(s.begin(), s.end());
  if (padded.size() < block) padded.resize(block, 0.0f);
  const std::vector<double> w = k_weighted(padded, sample_rate);
  std::vector<double> blocks;
  for (size_t at = 0; at + block <= w.size(); at += hop) {
    double sum = 0;
    for (size_t i = at; i < at + block; ++i) sum += w[i] * w[i];
    blocks.push_back(sum / static_cast<double>(block));
  }
  const auto lufs = [](double z) { return -0.691 + 10.0 * std::log10(std::max(z, 1e-30)); };
  const auto gated_mean = [&](double gate) {
    double sum = 0;
    size_t n = 0;
    for (double z : blocks)
      if (lufs(z) > gate) sum += z, ++n;
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  const double above_absolute = gated_mean(-70.0);
  if (above_absolute <= 0) return -200.0;
  return lufs(gated_mean(lufs(above_absolute) - 10.0));
}

double peak_dbfs(std::span<const float> s) {
  float peak = 0;
  for (float x : s) peak = std::max(peak, std::abs(x));
  return peak > 0 ? 20.0 * std::log10(peak) : -200.0;
}

std::vector<double> fingerprint(std::span<const float> s, int sample_rate) {
  constexpr std::array<double, 7> kEdges{0.0, 0.01, 0.025, 0.05, 0.1, 0.2, 0.4};
  // Octave filters rather than a spectrum per window: a 5 ms window holds no low octave.
  std::vector<double> cells(kOctaveCentres.size() * (kEdges.size() - 1), 0.0);
  for (size_t b = 0; b < kOctaveCentres.size(); ++b) {
    if (kOctaveCentres[b] * std::sqrt(2.0) >= sample_rate * 0.5) continue;
    Biquad band;
    band.set(FilterType::bandpass, kOctaveCentres[b], std::sqrt(2.0), 0.0, sample_rate);
    size_t w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / sample_rate;
      while (w + 1 < kEdges.size() - 1 && t >= kEdges[w + 1]) ++w;
      if (t >= kEdges.back()) break;
      const double y = band.process(s[i]);
      cells[w * kOctaveCentres.size() + b] += y * y;
    }
  }
  for (size_t w = 0; w + 1 < kEdges.size(); ++w) {
    // Energy per second, so windows of different lengths compare.
    const double seconds = kEdges[w + 1] - kEdges[w];
    for (size_t b = 0; b < kOctaveCentres.size(); ++b) {
      double& c = cells[w * kOctaveCentres.size() + b];
      c = 10.0 * std::log10(std::max(c / seconds, 1e-30));
    }
  }
  // A window holding less than two periods of a band says nothing steady about it, only about
  // the noise that happened to fall there: such cells are left out.
  std::vector<double> kept;
  for (size_t w = 0; w + 1 < kEdges.size(); ++w)
    for (size_t b = 0; b < kOctaveCentres.size(); ++b)
      if ((kEdges[w + 1] - kEdges[w]) * kOctaveCentres[b] >= 2.0) kept.push_back(cells[w * kOctaveCentres.size() + b]);
  const double top = *std::max_element(kept.begin(), kept.end());
  for (double& c : kept) c = std::max(c - top, -40.0);
  return kept;
}

std::vector<double> takes_fingerprint(const Clip& clip, double pitch) {
  std::vector<double> mean;
  for (size_t k = 0; k < clip.take_count(); ++k) {
    const std::vector<double> f = fingerprint(resample(clip.take(k), pitch), clip.sample_rate);
    if (mean.empty()) mean.assign(f.size(), 0.0);
    for (size_t i = 0; i < f.size(); ++i) mean[i] += f[i] / static_cast<double>(clip.take_count());
  }
  return mean;
}

double fingerprint_distance(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

std::vector<float> resample(std::span<const float> s, double pitch) {
  if (s.empty() || pitch <= 0) return {};
  const size_t n = static_cast<size_t>(static_cast<double>(s.size() - 1) / pitch) + 1;
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) * pitch;
    const size_t j = std::min(static_cast<size_t>(x), s.size() - 1);
    const double f = x - static_cast<double>(j);
    const float next = j + 1 < s.size() ? s[j + 1] : s[j];
    out[i] = static_cast<float>(s[j] * (1.0 - f) + next * f);
  }
  return out;
}

ShotFigures shot_figures(std::span<const float> take, int sample_rate, double pitch) {
  const std::vector<float> heard = resample(take, pitch);
  const std::span<const float> all(heard);
  const auto first = [&](double seconds) { return all.first(std::min(all.size(), static_cast<size_t>(seconds * sample_rate))); };
  ShotFigures f;
  f.loudest_octave = loudest_octave(octave_energy(first(0.1), sample_rate));
  f.low_share = share_below(first(0.1), sample_rate, 200.0);
  f.high_share = share_between(first(0.02), sample_rate, 2000.0, 8000.0);
  f.lufs = loudness_lufs(all, sample_rate);
  f.peak_db = peak_dbfs(all);
  return f;
}

}  // namespace synth
