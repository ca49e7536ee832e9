#include "effects/overdrive/overdrive_identity.h"

#include "effect_declaration.h"
#include "effects/overdrive/overdrive_parameters.h"

namespace vemo::effects {

static_assert(overdrive::kParameterCount == declared::kParameters,
              "the parameter table and the declaration in CMakeLists.txt disagree");

// The overdrive carries no factory bank: every program starts fresh ("-")
// unless the user bank fills it.
const EffectIdentity kOverdriveIdentity = {
    .effectName = "OverDrive (1.1)",
    .productString = "VEMO Overdrive",
    .uniqueId = declared::kUniqueId,
    .numPrograms = declared::kPrograms,
    .factoryBankName = declared::kFactoryBankName,
    .freshProgramName = "-",
    .receivesMidi = true,
    .parameters = overdrive::kParameterTable,
};

}  // namespace vemo::effects
