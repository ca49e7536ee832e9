#include "effects/delay/delay_identity.h"

#include "effects/delay/delay_parameters.h"

namespace vemo::effects {

const EffectIdentity kDelayIdentity = {
    .effectName = "Delay (2.1)",
    .productString = "VEMO delay",
    .uniqueId = ('8' << 24) | ('1' << 16) | ('0' << 8) | '3',
    .numPrograms = 48,
    .factoryBankName = "Delay.fxb",
    .freshProgramName = "-",
    .receivesMidi = true,
    .parameters = delay::kParameterTable,
};

}  // namespace vemo::effects
