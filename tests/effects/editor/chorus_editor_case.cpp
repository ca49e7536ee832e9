// The chorus's editor for the generic editor tests: 306 × 114.
#include "effects/chorus/chorus_dsp.h"
#include "effects/chorus/chorus_editor_layout.h"
#include "effects/chorus/chorus_identity.h"
#include "effects/chorus/chorus_parameters.h"
#include "effects/frame/effect_plugin.h"
#include "tests/effects/editor/editor_case.h"

namespace vemo::effects::editor {

// Supplies the generic editor tests with the chorus: its layout, a plug-in factory, the bitmap
// sizes to find among the resources, detents on kMix and kLevel, and the texts five knobs must
// print.
const EditorCase& editorCase() {
  using namespace chorus;
  // Static, so it is built on the first call and the references the fixture keeps into it stay
  // valid.
  static const EditorCase kCase{
      .layout = kEditorLayout,
      .makeEffect = [](vst::audioMasterCallback host) -> std::unique_ptr<VemoEffect> {
        return std::make_unique<EffectPlugin<ChorusDsp>>(host, kChorusIdentity, nullptr);
      },
      .bitmaps = {{"back.png", 306, 114},
                  {"Knob.png", 2624, 41},
                  {"Vu.png", 10, 120},
                  {"vemoUrl.png", 101, 32}},
      .origins = {{kMix, 0.5f}, {kLevel, 0.5f}},
      .texts = {{kTime, 1.0f, "300.00ms"},
                {kRate, 0.0f, "0.05Hz"},
                {kDepth, 0.5f, "0.50"},
                {kMix, 1.0f, "1.00"},
                {kLevel, 0.0f, "-15.0dB"}},
  };
  return kCase;
}

}  // namespace vemo::effects::editor
