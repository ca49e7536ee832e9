// The limiter's editor for the generic editor tests: 303 × 114.
#include "effects/frame/effect_plugin.h"
#include "effects/limiter/limiter_dsp.h"
#include "effects/limiter/limiter_editor_layout.h"
#include "effects/limiter/limiter_identity.h"
#include "effects/limiter/limiter_parameters.h"
#include "tests/effects/editor/editor_case.h"

namespace vemo::effects::editor {

// Returns the limiter's EditorCase, built once: its layout, a factory for EffectPlugin<LimiterDsp>
// on a given host, the expected resource sizes and the knob texts for the generic editor tests.
const EditorCase& editorCase() {
  using namespace limiter;
  static const EditorCase kCase{
      .layout = kEditorLayout,
      .makeEffect = [](vst::audioMasterCallback host) -> std::unique_ptr<VemoEffect> {
        return std::make_unique<EffectPlugin<LimiterDsp>>(host, kLimiterIdentity, nullptr);
      },
      .bitmaps = {{"back.png", 303, 114},
                  {"Knob.png", 2624, 41},
                  {"Vu.png", 168, 88},
                  {"vemoUrl.png", 95, 32}},
      .origins = {},
      .texts = {{kThreshold, 0.0f, "-20.0dB"},
                {kThreshold, 1.0f, "0.0dB"},
                {kRelease, 0.0f, "20.0ms"},
                {kRelease, 0.6916f, "483.3ms"}},
  };
  return kCase;
}

}  // namespace vemo::effects::editor
