// VemoDelay's parameters: indices and the table the frame reads.
#pragma once

#include "effects/frame/effect_identity.h"

namespace vemo::effects::delay {

enum Parameter : int {
  kTime = 0,    // free time 0.05 * 50^v seconds
  kStep,        // synced time of 1 + trunc(15v) sixteenth notes
  kStepSwitch,  // synced time instead of free time when not 0
  kFeedback,
  kPingPong,  // switch: the feedback crosses between the channels
  kFilter,    // switch: band-limiting filter on the echoes
  kLowCut,
  kHiCut,
  kMix,
  kPan,
  kMono,  // switch: both lines fed with the sum of the inputs
  kLevel,
  kParameterCount
};

// Names, defaults and value texts, in index order.
extern const ParameterDescription kParameterTable[kParameterCount];

}  // namespace vemo::effects::delay
