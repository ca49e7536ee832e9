// VemoReverb's parameters: indices and the table the frame reads.
#pragma once

#include "effects/frame/effect_identity.h"

namespace vemo::effects::reverb {

enum Parameter : int {
  kPreDelay = 0,  // 0..150 ms
  kSize,          // comb feedback 0.68..0.98
  kDamp,          // comb damping
  kLowCut,        // low-cut corner 10 Hz..20 kHz
  kEarlyRef,      // early-reflection amount 0..0.4
  kMix,
  kLevel,
  kMono,  // inputs summed when not 0
  kParameterCount
};

// Names, defaults and value texts, in index order.
extern const ParameterDescription kParameterTable[kParameterCount];

}  // namespace vemo::effects::reverb
