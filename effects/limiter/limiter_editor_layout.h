#pragma once

#include "effects/frame/editor/editor_layout.h"

namespace vemo::effects::limiter {

// The limiter's editor, 303 × 114: PEAK LEVEL METER with the two knobs and
// the gain meter.
extern const editor::EditorLayout kEditorLayout;

constexpr int kGainMeterTag = 8;

}  // namespace vemo::effects::limiter
