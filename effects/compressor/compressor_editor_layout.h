#pragma once

#include "effects/compressor/compressor_dsp.h"
#include "effects/frame/editor/editor_layout.h"

namespace vemo::effects::compressor {

// The compressor's editor, 477 × 114: COMPRESSOR (with the reduction light
// and the transfer curve), ENVELOPE and OUTPUT.
extern const editor::EditorLayout kEditorLayout;

constexpr int kReductionLightTag = 8;
constexpr int kCurveTag = 11;

// The reduction light at one idle call: the flag the render sets for a block
// that reduced the gain is decayed by 0.9 per call; the light is on while it
// stays above 0.7 (three calls after the last such block).
float reductionLight(CompressorMeters& meters);

}  // namespace vemo::effects::compressor
