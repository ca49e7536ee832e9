// The output stage of the effects with a mix and a level knob: the dry/wet
// crossfade law, the output level law, and the smoothed gains that apply
// them, out = gain * (wet * processed + dry * input).
#pragma once

#include <cmath>

#include "dsp/smoothing.h"

namespace vemo::dsp {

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

// The three smoothed gains. Effects read them into their render kernels.
struct OutputStage {
  float dry = 0.0f;
  float wet = 0.0f;
  float gain = 0.0f;

  // One smoothing step (or a jump) toward the mix value's crossfade and the
  // given output gain target.
  void smooth(float mix, float gainTarget, bool gradual) {
    const CrossfadeGains targets = crossfadeTargets(mix);
    smoothOrJump(dry, targets.dry, gradual);
    smoothOrJump(wet, targets.wet, gradual);
    smoothOrJump(gain, gainTarget, gradual);
  }

  float apply(float input, float processed) const { return gain * (wet * processed + dry * input); }
};

}  // namespace vemo::dsp
