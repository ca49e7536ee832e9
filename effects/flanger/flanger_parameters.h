// VemoFlanger's parameters: indices, the table the frame reads and the laws
// of the shared swept delay.
#pragma once

#include "effects/frame/effect_identity.h"

namespace vemo::effects::flanger {

enum Parameter : int { kTime = 0, kRate, kDepth, kFeedback, kMix, kLevel, kParameterCount };

// Names, defaults and value texts, in index order.
extern const ParameterDescription kParameterTable[kParameterCount];

// Where SweptDelayDsp finds the knobs, and the range of the base delay
// (0.5 to 20 ms).
struct Laws {
  enum : int {
    kTime = flanger::kTime,
    kRate = flanger::kRate,
    kDepth = flanger::kDepth,
    kFeedback = flanger::kFeedback,
    kMix = flanger::kMix,
    kLevel = flanger::kLevel
  };
  static constexpr bool kFeedsBack = true;
  static constexpr double kTimeRange = 40.0;
};

}  // namespace vemo::effects::flanger
