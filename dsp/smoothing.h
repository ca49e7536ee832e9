// The one-pole smoothing step: a value approaches its target by a fixed
// fraction of the distance, value <- value + k * (target - value).
#pragma once

#include <cmath>

namespace vemo::dsp {

// The fraction the controls move by per smoothing step (every 16 samples
// in the effects, time constant about 1600 samples).
inline constexpr float kControlSmoothing = 0.01f;

inline void smoothToward(float& value, float target, float k) { value += k * (target - value); }

// A gradual step by kControlSmoothing, or a jump to the target (a program
// change, a new sample rate).
inline void smoothOrJump(float& value, float target, bool gradual) {
  value = gradual ? value + kControlSmoothing * (target - value) : target;
}

// A step that is skipped when the distance is 1e-6 or less, so a value at
// rest stops moving instead of creeping through ever smaller steps.
inline void smoothTowardSkippingTiny(float& value, float target, float k) {
  const float difference = target - value;
  if (std::fabs(difference) > 1e-6f) value += k * difference;
}

}  // namespace vemo::dsp
