/*
 * Declares the limiter to the frame: its name, program count and id from the build's declaration,
 * no MIDI input, and the six-row parameter table.
 */
#include "effects/limiter/limiter_identity.h"

#include <iterator>

#include "effect_declaration.h"
#include "effects/limiter/limiter_parameters.h"

namespace vemo::effects {

// The build stops when the table's row count differs from declared::kParameters.
static_assert(std::size(limiter::kParameterTable) == declared::kParameters,
              "the parameter table and the declaration in CMakeLists.txt disagree");

// The limiter takes no MIDI: processEvents answers 1 and queues nothing.
const EffectIdentity kLimiterIdentity = {
    .effectName = "Limiter (1.1)",
    .productString = "VEMO Limiter",
    .uniqueId = declared::kUniqueId,
    .numPrograms = declared::kPrograms,
    .factoryBankName = declared::kFactoryBankName,
    .freshProgramName = "-",
    .receivesMidi = false,
    .parameters = limiter::kParameterTable,
};

}  // namespace vemo::effects
