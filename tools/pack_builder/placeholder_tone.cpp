#include "placeholder_tone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace lumisa::pack {
namespace {

constexpr double kRate = kPackSampleRate;
// The edges: a sound that starts or ends on a sample far from zero ticks where it is joined to
// the next or cut, so both ends come down to zero along a raised cosine. The start's is a
// millisecond (the sound is audible at once, and verses joined without a gap still sound
// joined); the end's is 10 ms, because Opus at the placeholders' rate turns a quicker fall to
// silence into noise of a few hundredths of full scale, right up to the last sample.
constexpr double kStartEdgeSeconds = 0.001;
constexpr double kEndEdgeSeconds = 0.010;

// Sine oscillator by rotating a phasor: one multiply-add per sample instead
// of a sin() call, which matters for an hour and a half of placeholders.
class Oscillator {
 public:
  explicit Oscillator(double hz)
      : cos_(std::cos(2 * std::numbers::pi * hz / kRate)),
        sin_(std::sin(2 * std::numbers::pi * hz / kRate)) {}
  double next() {
    const double out = y_;
    const double x = x_ * cos_ - y_ * sin_;
    y_ = x_ * sin_ + y_ * cos_;
    x_ = x;
    if (++count_ == 4096) {  // keep rounding from drifting the amplitude
      count_ = 0;
      const double norm = 1.0 / std::sqrt(x_ * x_ + y_ * y_);
      x_ *= norm;
      y_ *= norm;
    }
    return out;
  }

 private:
  double cos_, sin_;
  double x_ = 1, y_ = 0;
  int count_ = 0;
};

// Small deterministic generator; std::mt19937 would do, but this keeps the
// melody identical on every standard library.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  std::uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }

 private:
  std::uint32_t state_;
};

// A plucked, bell-like note: quick attack, long exponential decay.
void add_note(std::vector<float>& out, std::size_t start, double hz, double amplitude,
              double decay_seconds) {
  Oscillator f1(hz), f2(hz * 2), f3(hz * 3);
  const double decay = std::exp(-1.0 / (decay_seconds * kRate));
  const double attack = std::exp(-1.0 / (0.006 * kRate));
  double env = amplitude;
  double rise = 1.0;
  const std::size_t length = static_cast<std::size_t>(decay_seconds * 6 * kRate);
  const std::size_t end = std::min(out.size(), start + length);
  for (std::size_t i = start; i < end; ++i) {
    const double s = f1.next() + 0.25 * f2.next() + 0.06 * f3.next();
    out[i] += static_cast<float>(s * env * (1.0 - rise));
    env *= decay;
    rise *= attack;
  }
}

// Peak to `peak`, then raised-cosine edges from exactly zero at both ends.
void finish(std::vector<float>& samples, float peak) {
  float max = 0;
  for (float s : samples) max = std::max(max, std::fabs(s));
  if (max > 0) {
    const float gain = peak / max;
    for (float& s : samples) s *= gain;
  }
  const auto edge = [&](double seconds) {
    return std::min(samples.size() / 2, static_cast<std::size_t>(seconds * kRate));
  };
  const auto rise = [](std::size_t i, std::size_t of) {
    return 0.5 * (1 - std::cos(std::numbers::pi * static_cast<double>(i) / of));
  };
  const std::size_t start = edge(kStartEdgeSeconds), end = edge(kEndEdgeSeconds);
  for (std::size_t i = 0; i < start; ++i)
    samples[i] = static_cast<float>(samples[i] * rise(i, start));
  for (std::size_t i = 0; i < end; ++i) {
    float& s = samples[samples.size() - 1 - i];
    s = static_cast<float>(s * rise(i, end));
  }
}

std::size_t samples_for(int ms) {
  return static_cast<std::size_t>(std::max(ms, 1)) * kPackSampleRate / 1000;
}

}  // namespace

int recitation_placeholder_ms(int letters) {
  return std::clamp(600 + 85 * letters, 1000, 8000);
}

int tafsir_placeholder_ms(int letters) {
  return std::clamp(12000 + 350 * letters, 20000, 90000);
}

std::vector<float> recitation_placeholder(int ms, std::uint32_t seed) {
  std::vector<float> out(samples_for(ms), 0.0f);
  // A major pentatonic has no dissonant steps, so any random walk sounds fine.
  constexpr std::array<double, 7> kScale{523.25, 587.33, 659.26, 783.99, 880.00, 1046.50, 1174.66};
  constexpr double kBeat = 0.3;

  // A soft sustained fifth under the notes: the sound never drops out
  // between notes, and is clearly music rather than a voice.
  Oscillator low(261.63), fifth(392.00), tremolo(0.5);
  for (float& s : out) {
    const double swell = 0.8 + 0.2 * tremolo.next();
    s = static_cast<float>(0.10 * swell * (low.next() + 0.7 * fifth.next()));
  }

  Lcg random(seed);
  int degree = static_cast<int>(random.next() % 3);
  const std::size_t beats = std::max<std::size_t>(1, static_cast<std::size_t>(ms / 1000.0 / kBeat));
  for (std::size_t b = 0; b < beats; ++b) {
    const bool last = b + 1 == beats;
    if (last) degree = 0;  // come home on the tonic so the end sounds like an end
    add_note(out, static_cast<std::size_t>(b * kBeat * kRate), kScale[degree], last ? 0.5 : 0.4,
             0.35);
    const int step = static_cast<int>(random.next() % 5) - 2;
    degree = std::clamp(degree + step, 0, static_cast<int>(kScale.size()) - 1);
  }
  finish(out, 0.4f);
  return out;
}

std::vector<float> tafsir_placeholder(int ms, std::uint32_t seed) {
  std::vector<float> out(samples_for(ms), 0.0f);
  // A warm A major chord, slightly detuned for a chorus, swelling slowly.
  Oscillator a(220.0), a2(220.7), cs(277.18), e(329.63), e2(329.1), breath(0.2);
  for (float& s : out) {
    const double swell = 0.75 + 0.25 * breath.next();
    const double chord = a.next() + a2.next() + 0.8 * cs.next() + 0.7 * (e.next() + e2.next());
    s = static_cast<float>(0.07 * swell * chord);
  }
  // A low bell every couple of seconds marks time passing along the seek bar.
  constexpr std::array<double, 4> kBells{440.0, 554.37, 659.26, 880.0};
  Lcg random(seed);
  for (double t = 0; t * 1000 < ms; t += 2.4) {
    add_note(out, static_cast<std::size_t>(t * kRate), kBells[random.next() % kBells.size()], 0.3,
             0.8);
  }
  finish(out, 0.35f);
  return out;
}

}  // namespace lumisa::pack
