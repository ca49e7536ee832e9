// The delay's editor for the generic editor tests: 466 × 142.
#include "effects/delay/delay_dsp.h"
#include "effects/delay/delay_editor_layout.h"
#include "effects/delay/delay_identity.h"
#include "effects/delay/delay_parameters.h"
#include "effects/frame/effect_plugin.h"
#include "tests/effects/editor/editor_case.h"

namespace vemo::effects::editor {

// Supplies the generic editor tests with the delay: its layout, a plug-in factory, the bitmaps
// including four switch images, detents at 0.5 on kLowCut, kHiCut, kMix, kPan and kLevel, and the
// texts six knobs must print.
const EditorCase& editorCase() {
  using namespace delay;
  // Knobs missing from origins, such as kTime and kFeedback, rest at 0. The conformance test greys
  // their text only there and expects them to follow the full-turn drag law.
  static const EditorCase kCase{
      .layout = kEditorLayout,
      .makeEffect = [](vst::audioMasterCallback host) -> std::unique_ptr<VemoEffect> {
        return std::make_unique<EffectPlugin<DelayDsp>>(host, kDelayIdentity, nullptr);
      },
      .bitmaps = {{"back.png", 466, 142},
                  {"Knob.png", 2624, 41},
                  {"SwitchStep.png", 32, 32},
                  {"SwitchPing.png", 32, 32},
                  {"SwitchOnOff.png", 32, 32},
                  {"SwitchMono.png", 32, 32},
                  {"Vu.png", 10, 120},
                  {"vemoUrl.png", 87, 32}},
      .origins = {{kLowCut, 0.5f}, {kHiCut, 0.5f}, {kMix, 0.5f}, {kPan, 0.5f}, {kLevel, 0.5f}},
      .texts = {{kTime, 1.0f, "2.500\""},
                {kStep, 1.0f, "16"},
                {kFeedback, 0.5f, "0.50"},
                {kHiCut, 0.0f, "10Hz"},
                {kPan, 1.0f, "1.00"},
                {kLevel, 0.0f, "-15.0dB"}},
  };
  return kCase;
}

}  // namespace vemo::effects::editor
