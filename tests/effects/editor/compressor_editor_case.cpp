// The compressor's editor for the generic editor tests: 477 × 114.
#include "effects/compressor/compressor_dsp.h"
#include "effects/compressor/compressor_editor_layout.h"
#include "effects/compressor/compressor_identity.h"
#include "effects/compressor/compressor_parameters.h"
#include "effects/frame/effect_plugin.h"
#include "tests/effects/editor/editor_case.h"

namespace vemo::effects::editor {

// Supplies the generic editor tests with the compressor: its layout, a plug-in factory, the
// bitmaps including the green light, a detent on kLevel only, and the texts its knobs must print.
const EditorCase& editorCase() {
  using namespace compressor;
  // kRatio is listed twice. The conformance test sets the entries in order and checks each right
  // after, so 0.5 must read "7.2:1" and 0.99 must read "oo:1".
  static const EditorCase kCase{
      .layout = kEditorLayout,
      .makeEffect = [](vst::audioMasterCallback host) -> std::unique_ptr<VemoEffect> {
        // Uses whatever host callback the test passes, with a null third argument.
        return std::make_unique<EffectPlugin<CompressorDsp>>(host, kCompressorIdentity, nullptr);
      },
      .bitmaps = {{"back.png", 477, 114},
                  {"Knob.png", 2624, 41},
                  {"LedGreen.png", 24, 32},
                  {"Vu.png", 10, 120},
                  {"vemoUrl.png", 139, 32}},
      .origins = {{kLevel, 0.5f}},
      .texts = {{kThreshold, 0.0f, "-60.0dB"},
                {kLookahead, 1.0f, "5.0ms"},
                {kRatio, 0.5f, "7.2:1"},
                {kRatio, 0.99f, "oo:1"},
                {kAttack, 0.0f, "0.5ms"},
                {kRelease, 1.0f, "10.00s"},
                {kKnee, 1.0f, "24.0dB"},
                {kLevel, 1.0f, "15.0dB"}},
  };
  return kCase;
}

}  // namespace vemo::effects::editor
