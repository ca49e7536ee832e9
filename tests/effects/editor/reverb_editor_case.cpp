// The reverb's editor for the generic editor tests: 446 × 114.
#include "effects/frame/effect_plugin.h"
#include "effects/reverb/reverb_dsp.h"
#include "effects/reverb/reverb_editor_layout.h"
#include "effects/reverb/reverb_identity.h"
#include "effects/reverb/reverb_parameters.h"
#include "tests/effects/editor/editor_case.h"

namespace vemo::effects::editor {

// Returns the reverb's EditorCase, built once: its layout, a factory for EffectPlugin<ReverbDsp>
// on a given host, the expected resources, the detent origins and the value texts for the generic
// editor tests.
const EditorCase& editorCase() {
  using namespace reverb;
  static const EditorCase kCase{
      .layout = kEditorLayout,
      .makeEffect = [](vst::audioMasterCallback host) -> std::unique_ptr<VemoEffect> {
        return std::make_unique<EffectPlugin<ReverbDsp>>(host, kReverbIdentity, nullptr);
      },
      .bitmaps = {{"back.png", 446, 114},
                  {"Knob.png", 2624, 41},
                  {"SwitchMono.png", 32, 32},
                  {"Vu.png", 10, 120},
                  {"vemoUrl.png", 98, 32}},
      .origins = {{kLowCut, 0.5f}, {kMix, 0.5f}, {kLevel, 0.5f}},
      .texts = {{kPreDelay, 1.0f, "150ms"},
                {kSize, 1.0f, "500.0m2"},
                {kDamp, 0.25f, "0.25"},
                {kLowCut, 1.0f, "20000Hz"},
                {kMix, 0.0f, "-1.00"},
                {kLevel, 1.0f, "15.0dB"}},
  };
  return kCase;
}

}  // namespace vemo::effects::editor
