// One effect's editor as the generic editor tests see it: its layout, how
// to make the effect, and what the effect's own page fixes (sizes, bitmaps,
// value texts). Each editor test executable links one case and carries that
// effect's art, as the plug-in does.
#pragma once

#include <memory>
#include <vector>

#include "effects/frame/editor/editor_layout.h"
#include "effects/frame/vemo_effect.h"
#include "platform/vst/vst_abi.h"

namespace vemo::effects::editor {

struct BitmapSize {
  const char* name;
  int width;
  int height;
};

// A knob's value text for a value, as the user reads it.
struct KnobText {
  int tag;
  float value;
  const char* text;
};

// A knob with an origin: its detent value.
struct KnobOrigin {
  int tag;
  float value;
};

struct EditorCase {
  const EditorLayout& layout;
  std::unique_ptr<VemoEffect> (*makeEffect)(vst::audioMasterCallback host);
  std::vector<BitmapSize> bitmaps;  // "back.png" first
  std::vector<KnobOrigin> origins;  // knobs not listed have no detent
  std::vector<KnobText> texts;
};

// Defined by the effect's case file.
const EditorCase& editorCase();

}  // namespace vemo::effects::editor
