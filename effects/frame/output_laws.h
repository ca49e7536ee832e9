// Gain laws shared by the effects' mix and level knobs.
#pragma once

#include <cmath>

namespace vemo::effects {

struct CrossfadeGains {
  float dry;
  float wet;
};

// Dry/wet crossfade of a mix value m in 0..1: both gains are 1 at 0.5, the
// falling one is 0.25 at 0.25 and 0.75 and 0 at the ends.
inline CrossfadeGains crossfadeTargets(float m) {
  if (m <= 0.5f) return {1.0f, m <= 0.25f ? m : 3.0f * m - 0.5f};
  return {m < 0.75f ? 2.5f - 3.0f * m : 1.0f - m, 1.0f};
}

// Output level knob v in 0..1: 32^(v - 0.5), so 1.0 at the middle and about
// -15 dB / +15 dB at the ends.
inline float outputLevelGain(float v) { return std::pow(32.0f, v) * 0.17677669f; }

}  // namespace vemo::effects
