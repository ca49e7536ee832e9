#pragma once

#include "effects/frame/editor/editor_layout.h"

namespace vemo::effects::filter {

// The filter's editor, 584 × 140: FILTER, ENVELOPE, LFO and OUTPUT.
extern const editor::EditorLayout kEditorLayout;

}  // namespace vemo::effects::filter
