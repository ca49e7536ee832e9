// Building blocks the drum sounds share: the kit's sample rate, a loop over
// the sound's time, envelopes, a pitch-swept sine and a soft saturator.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace kitgen {

constexpr double kSampleRate = 44100.0;

// Calls `sampleAt(t)` for t = 0, 1/rate, ... across `seconds` and keeps the
// results.
template <class SampleAt>
std::vector<double> renderSeconds(double seconds, SampleAt sampleAt) {
  const auto count = static_cast<std::size_t>(std::lround(seconds * kSampleRate));
  std::vector<double> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = sampleAt(static_cast<double>(i) / kSampleRate);
  return out;
}

// Falls by 1/e every `tau` seconds.
inline double decay(double t, double tau) { return std::exp(-t / tau); }

// Rises linearly from 0 to 1 over `seconds`, so a sound starts without a step.
inline double attack(double t, double seconds) { return t >= seconds ? 1.0 : t / seconds; }

// Holds at 1 for `hold` seconds, then falls by 1/e every `tau` seconds.
inline double holdThenDecay(double t, double hold, double tau) {
  return t <= hold ? 1.0 : std::exp(-(t - hold) / tau);
}

// tanh saturation scaled so that full scale stays full scale.
inline double softClip(double x, double drive) { return std::tanh(drive * x) / std::tanh(drive); }

// A sine whose frequency may change every sample without a phase jump.
class SweptSine {
 public:
  double next(double frequency) noexcept {
    const double out = std::sin(phase_);
    phase_ += 2.0 * std::numbers::pi * frequency / kSampleRate;
    if (phase_ >= 2.0 * std::numbers::pi) phase_ -= 2.0 * std::numbers::pi;
    return out;
  }

 private:
  double phase_ = 0;
};

}  // namespace kitgen
