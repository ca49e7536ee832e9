// Who VemoCompressor is to hosts and to the frame.
#pragma once

#include "effects/frame/effect_identity.h"

namespace vemo::effects {

extern const EffectIdentity kCompressorIdentity;

}  // namespace vemo::effects
