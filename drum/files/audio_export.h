// The arithmetic of the offline audio export: how long it is, which pattern
// it starts from, and how rendered samples become 16-bit values.
#pragma once

#include <cstdint>

#include "drum/sequencer/pattern_store.h"

namespace vemo::drum {

// Frames rendered per call of the render routine during an export.
inline constexpr int32_t kExportBlockFrames = 4096;
// Blocks rendered and thrown away after the export, so that what still
// sounds has died away before the host renders again.
inline constexpr int kExportTailBlocks = 20;

struct ExportPlan {
  int64_t totalSteps = 0;
  // What the sequencer settings are during the export: with Chain or Random
  // the export plays every pattern in chain once, in order, as a chain whose
  // first boundary moves from the last pattern in chain to the first.
  int selectedPattern = 0;
  int playOrder = kPlayLoop;
};

// Loop: the selected pattern's length. Chain and Random: the lengths of all
// patterns in chain (none: 0 steps).
ExportPlan planExport(const PatternStore& store);

// Integer part of sampleRate × 60 × steps / 4 / tempo; 0 for a tempo that
// is no tempo (not above 0, or not finite).
int64_t exportFrameCount(int sampleRate, int64_t steps, double tempo);

// x held to [-1, 1], then the integer part (towards zero) of
// x × 32767.505859375 - 0.5: 1.0 gives 32767, -1.0 gives -32768, 0 stays 0.
// NaN gives 0.
int16_t exportSampleValue(float x);

}  // namespace vemo::drum
