#pragma once

#include "effects/frame/editor/editor_layout.h"

namespace vemo::effects::overdrive {

// The overdrive's editor, 344 × 114: DIST, FILTER and OUTPUT.
extern const editor::EditorLayout kEditorLayout;

}  // namespace vemo::effects::overdrive
