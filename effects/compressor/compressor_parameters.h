// VemoCompressor's parameters: indices and the table the frame reads.
#pragma once

#include "effects/frame/effect_identity.h"

namespace vemo::effects::compressor {

enum Parameter : int {
  kThreshold = 0,
  kLookahead,
  kRatio,
  kAttack,
  kRelease,
  kKnee,
  kLevel,
  kParameterCount
};

// Names, defaults and value texts, in index order.
extern const ParameterDescription kParameterTable[kParameterCount];

// The unversioned chunk form's values turned into today's (Level).
void upgradeUnversionedRecord(float* values);

}  // namespace vemo::effects::compressor
