#pragma once

#include "effects/frame/editor/editor_layout.h"

namespace vemo::effects::chorus {

// The chorus's editor, 306 × 114: CHORUS and OUTPUT.
extern const editor::EditorLayout kEditorLayout;

}  // namespace vemo::effects::chorus
