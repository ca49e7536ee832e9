// VemoChorus's parameters: indices, the table the frame reads and the laws
// of the shared swept delay.
#pragma once

#include "effects/frame/effect_identity.h"

namespace vemo::effects::chorus {

enum Parameter : int { kTime = 0, kRate, kDepth, kMix, kLevel, kParameterCount };

// Names, defaults and value texts, in index order.
extern const ParameterDescription kParameterTable[kParameterCount];

// Where SweptDelayDsp finds the knobs, and the range of the base delay
// (0.5 to 300 ms). No feedback: each line stores its input as it comes.
struct Laws {
  enum : int {
    kTime = chorus::kTime,
    kRate = chorus::kRate,
    kDepth = chorus::kDepth,
    kMix = chorus::kMix,
    kLevel = chorus::kLevel
  };
  static constexpr bool kFeedsBack = false;
  static constexpr double kTimeRange = 600.0;
};

}  // namespace vemo::effects::chorus
