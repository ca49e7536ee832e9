#pragma once

#include "effects/frame/editor/editor_layout.h"

namespace vemo::effects::reverb {

// The reverb's editor, 446 × 114: REVERB and OUTPUT.
extern const editor::EditorLayout kEditorLayout;

}  // namespace vemo::effects::reverb
