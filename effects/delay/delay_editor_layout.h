#pragma once

#include "effects/frame/editor/editor_layout.h"

namespace vemo::effects::delay {

// The delay's editor, 466 × 142: DELAY, FILTER and OUTPUT.
extern const editor::EditorLayout kEditorLayout;

}  // namespace vemo::effects::delay
