// The flanger's editor for the generic editor tests: 354 × 114.
#include "effects/flanger/flanger_dsp.h"
#include "effects/flanger/flanger_editor_layout.h"
#include "effects/flanger/flanger_identity.h"
#include "effects/flanger/flanger_parameters.h"
#include "effects/frame/effect_plugin.h"
#include "tests/effects/editor/editor_case.h"

namespace vemo::effects::editor {

// Returns one EditorCase, built on first call, that the generic editor tests read: the flanger
// layout, a factory that makes an EffectPlugin<FlangerDsp> on a given host, the expected resource
// sizes, the detent origins and the value texts.
const EditorCase& editorCase() {
  using namespace flanger;
  static const EditorCase kCase{
      .layout = kEditorLayout,
      .makeEffect = [](vst::audioMasterCallback host) -> std::unique_ptr<VemoEffect> {
        return std::make_unique<EffectPlugin<FlangerDsp>>(host, kFlangerIdentity, nullptr);
      },
      .bitmaps = {{"back.png", 354, 114},
                  {"Knob.png", 2624, 41},
                  {"Vu.png", 10, 120},
                  {"vemoUrl.png", 101, 32}},
      .origins = {{kMix, 0.5f}, {kLevel, 0.5f}},
      .texts = {{kTime, 0.0f, "0.50ms"},
                {kTime, 1.0f, "20.00ms"},
                {kRate, 1.0f, "10.00Hz"},
                {kDepth, 0.25f, "0.25"},
                {kFeedback, 0.75f, "0.75"},
                {kMix, 0.0f, "-1.00"},
                {kLevel, 1.0f, "15.0dB"}},
  };
  return kCase;
}

}  // namespace vemo::effects::editor
