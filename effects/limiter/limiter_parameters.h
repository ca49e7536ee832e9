// VemoLimiter's parameters: indices and the table the frame reads. Of the
// six, only Threshold and Release carry meaning; the others are inert.
#pragma once

#include "effects/frame/effect_identity.h"

namespace vemo::effects::limiter {

enum Parameter : int {
  kThreshold = 0,
  kUnused1,
  kUnused2,
  kRelease,
  kUnused4,
  kUnused5,
  kParameterCount
};

// Names, defaults and value texts, in index order.
extern const ParameterDescription kParameterTable[kParameterCount];

}  // namespace vemo::effects::limiter
