/*
 * Describes the filter effect to the frame: names and MIDI input set here, unique id, program
 * count and bank name from the build's declaration, and the filter's parameter table, whose length
 * is checked against the declared count at compile time.
 */
#include "effects/filter/filter_identity.h"

#include "effect_declaration.h"
#include "effects/filter/filter_parameters.h"

namespace vemo::effects {

static_assert(filter::kParameterCount == declared::kParameters,
              "the parameter table and the declaration in CMakeLists.txt disagree");

const EffectIdentity kFilterIdentity = {
    .effectName = "Filter (1.2)",
    .productString = "VEMO Filter",
    .uniqueId = declared::kUniqueId,
    .numPrograms = declared::kPrograms,
    .factoryBankName = declared::kFactoryBankName,
    .freshProgramName = "-",
    .receivesMidi = true,
    .parameters = filter::kParameterTable,
};

}  // namespace vemo::effects
