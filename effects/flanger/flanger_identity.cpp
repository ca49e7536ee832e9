/*
 * Describes the flanger effect to the frame: names and MIDI input here, unique id, program count
 * and bank name from the build's declaration, and the flanger's parameter table.
 */
#include "effects/flanger/flanger_identity.h"

#include <iterator>

#include "effect_declaration.h"
#include "effects/flanger/flanger_parameters.h"

namespace vemo::effects {

// The build fails unless the table's length equals the declared parameter count.
static_assert(std::size(flanger::kParameterTable) == declared::kParameters,
              "the parameter table and the declaration in CMakeLists.txt disagree");

const EffectIdentity kFlangerIdentity = {
    .effectName = "Flanger (1.31)",
    .productString = "VEMO flanger",
    .uniqueId = declared::kUniqueId,
    .numPrograms = declared::kPrograms,
    .factoryBankName = declared::kFactoryBankName,
    .freshProgramName = "--------",
    .receivesMidi = true,
    .parameters = flanger::kParameterTable,
};

}  // namespace vemo::effects
