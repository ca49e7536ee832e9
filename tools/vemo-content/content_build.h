// Turning a groove into the drum machine's own data: its pattern store (from
// which the pattern-set writer makes the .ptn file), the kit of its program
// and its program chunk.
#pragma once

#include "drum/files/kit_file.h"
#include "drum/files/program_chunk.h"
#include "drum/sequencer/pattern_store.h"
#include "tools/vemo-content/groove.h"

namespace vemo::content {

// "New Patterns", then the groove: steps, lengths, chain flags, random
// ranges (per pattern, with random per pattern on when there are any) and
// the sequencer settings, its tempo as the internal tempo. The store must
// have 12 tracks in use.
void fillPatternStore(const Groove& groove, drum::PatternStore& store,
                      drum::TrackRandomRanges& trackRanges);

// The program's kit: its factory kit with the groove's level and tune
// changes.
drum::KitFile programKit(const Groove& groove);

// The whole state of the program: the kit's tracks, the store's patterns
// and settings, no effect or instrument plug-ins, the master equaliser off
// at its defaults, no pattern trigger key.
drum::ProgramChunk buildProgramChunk(const drum::PatternStore& store, const drum::KitFile& kit);

}  // namespace vemo::content
