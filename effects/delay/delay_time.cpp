/*
 * Computes delay lengths in samples from knob values, the host tempo and the sample rate.
 */
#include "effects/delay/delay_time.h"

#include <algorithm>
#include <cmath>

namespace vemo::effects::delay {

// For example, 524287 at 44.1 kHz and 1141305 at 96 kHz.
double longestDelay(double rate) { return std::floor(524287.0 * rate / 44100.0); }

double freeDelay(float time, double rate) {
  const double t = std::clamp(static_cast<double>(time), 0.0, 1.0);
  return rate * 0.05 * std::pow(50.0, t);
}

double syncedDelay(float step, double tempo, double rate) {
  const double n = 1.0 + std::trunc(15.0 * std::clamp(static_cast<double>(step), 0.0, 1.0));
  // At 120 BPM and 44.1 kHz, step 0 gives trunc(0.125 * 44100) = 5512 samples.
  const double samples = std::trunc(n * (15.0 / tempo) * rate);
  return std::clamp(samples, 1.0, longestDelay(rate));
}

double hostTempo(const vst::VstTimeInfo* info) {
  if (info == nullptr || (info->flags & vst::kVstTempoValid) == 0) return kFallbackTempo;
  const double tempo = info->tempo;
  // A NaN, infinite or sub-1 tempo also falls back.
  return std::isfinite(tempo) && tempo >= 1.0 ? tempo : kFallbackTempo;
}

}  // namespace vemo::effects::delay
