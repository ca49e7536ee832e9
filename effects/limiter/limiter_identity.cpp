#include "effects/limiter/limiter_identity.h"

#include "effects/limiter/limiter_parameters.h"

namespace vemo::effects {

// The limiter takes no MIDI: processEvents answers 1 and queues nothing.
const EffectIdentity kLimiterIdentity = {
    .effectName = "Limiter (1.1)",
    .productString = "VEMO Limiter",
    .uniqueId = ('z' << 24) | ('3' << 16) | ('t' << 8) | '0',
    .numPrograms = 16,
    .factoryBankName = "Limiter.fxb",
    .freshProgramName = "-",
    .receivesMidi = false,
    .parameters = limiter::kParameterTable,
};

}  // namespace vemo::effects
