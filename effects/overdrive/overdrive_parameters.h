// VemoOverdrive's parameters: indices and the table the frame reads.
#pragma once

#include "effects/frame/effect_identity.h"

namespace vemo::effects::overdrive {

enum Parameter : int {
  kOverDrive = 0,
  kFilterType,
  kFilterFrequency,
  kFilterQ,
  kMix,
  kLevel,
  kParameterCount
};

// Names, defaults and value texts, in index order.
extern const ParameterDescription kParameterTable[kParameterCount];

}  // namespace vemo::effects::overdrive
