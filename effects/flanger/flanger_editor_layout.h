#pragma once

#include "effects/frame/editor/editor_layout.h"

namespace vemo::effects::flanger {

// The flanger's editor, 354 × 114: FLANGER and OUTPUT.
extern const editor::EditorLayout kEditorLayout;

}  // namespace vemo::effects::flanger
