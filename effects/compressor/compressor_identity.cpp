/*
 * Describes the compressor to hosts and to the frame: names, the unique ID, the program count and
 * bank name from the generated declaration, the parameter table, and the chunk version whose
 * upgrade hook converts older records.
 */
#include "effects/compressor/compressor_identity.h"

#include <iterator>

#include "effect_declaration.h"
#include "effects/compressor/compressor_parameters.h"

namespace vemo::effects {

// Checked at compile time, so a parameter added to one side only stops the build.
static_assert(std::size(compressor::kParameterTable) == declared::kParameters,
              "the parameter table and the declaration in CMakeLists.txt disagree");

// Its chunks carry format version 2; the older unversioned form is still
// read, its Level converted.
const EffectIdentity kCompressorIdentity = {
    .effectName = "Compressor (1.32)",
    .productString = "VEMO compressor",
    .uniqueId = declared::kUniqueId,
    .numPrograms = declared::kPrograms,
    .factoryBankName = declared::kFactoryBankName,
    .freshProgramName = "--------",
    .receivesMidi = true,
    .parameters = compressor::kParameterTable,
    .chunkVersion = {.version = declared::kChunkVersion,
                     .upgrade = compressor::upgradeUnversionedRecord},
};

}  // namespace vemo::effects
