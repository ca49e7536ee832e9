// An effect editor as a table: the background's size and framed sections,
// and one row per control (kind, rectangle, bitmap, tag, label, formatter).
// Each effect folder holds one EditorLayout; VemoEditor builds the editor
// from it and vemo-artgen draws the background around it.
#pragma once

#include <cmath>
#include <memory>
#include <span>

#include "effects/frame/effect_identity.h"
#include "platform/gui/geometry.h"

namespace vemo::effects {
class VemoEffect;
}

namespace vemo::effects::editor {

enum class ControlKind {
  Knob,        // "Knob.png" unless the row names another strip
  Switch,      // two-state toggle of a parameter
  Selector,    // rows: positions
  SwitchMenu,  // option menu of entries; its value is the entry index
  Meter,       // shows an indicator
  Led,         // shows an indicator
  LogoLink,    // opens the documentation
  Own,         // a control of the effect's own, made by EditorLayout::makeOwnControl
};

enum class Indicator {
  None,
  PeakLeft,  // the effect's output peaks, decayed by 0.98 per idle call
  PeakRight,
  Custom,  // EditorLayout::readIndicator answers it
};

constexpr float kNoDetent = NAN;

struct ControlPlacement {
  ControlKind kind;
  int tag;  // the parameter index for parameter controls
  gui::Rect rect;
  const char* bitmap = nullptr;
  const char* label = nullptr;             // knobs: printed above the knob
  float detent = kNoDetent;                // knobs: the origin
  int positions = 0;                       // selectors
  std::span<const char* const> entries{};  // switch menus
  Indicator indicator = Indicator::None;
  DisplayFunction formatter = nullptr;  // knobs: the value text; default the parameter's own
};

// The row of a meter that shows one side's output peak in "Vu.png".
constexpr ControlPlacement peakMeter(int tag, gui::Rect rect, Indicator side) {
  return {ControlKind::Meter, tag, rect, "Vu.png", nullptr, kNoDetent, 0, {}, side};
}

// A framed, titled panel of the background.
struct SectionSpec {
  const char* title;
  gui::Rect rect;
};

class OwnControl;

struct EditorLayout {
  const char* artName;  // the art generator's name for this editor ("filter")
  int width;            // the size of "back.png"
  int height;
  gui::Colour accent;  // the effect's colour in the suite's look
  const char* title;   // printed on the background
  std::span<const SectionSpec> sections;
  std::span<const ControlPlacement> controls;
  // Value of an Indicator::Custom control (tag given), read at idle.
  float (*readIndicator)(VemoEffect& effect, int tag) = nullptr;
  // Makes a ControlKind::Own control when the editor opens (own_control.h).
  std::unique_ptr<OwnControl> (*makeOwnControl)(VemoEffect& effect,
                                                const ControlPlacement& placement) = nullptr;
};

// The address the logo link opens: the suite's documentation.
constexpr const char* kDocumentationAddress = "https://vemo.studio/docs/effects/";

}  // namespace vemo::effects::editor
