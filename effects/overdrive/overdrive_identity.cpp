#include "effects/overdrive/overdrive_identity.h"

#include "effects/overdrive/overdrive_parameters.h"

namespace vemo::effects {

// The overdrive carries no factory bank: every program starts fresh ("-")
// unless the user bank fills it.
const EffectIdentity kOverdriveIdentity = {
    .effectName = "OverDrive (1.1)",
    .productString = "VEMO Overdrive",
    .uniqueId = ('3' << 24) | ('1' << 16) | ('r' << 8) | '4',
    .numPrograms = 16,
    .factoryBankName = "Overdrive.fxb",
    .freshProgramName = "-",
    .receivesMidi = true,
    .parameters = overdrive::kParameterTable,
};

}  // namespace vemo::effects
