// The entry of the drum machine deliverables. The same source builds the
// stereo library and, with VEMO_DRUM_MULTI_OUTPUT defined, the multi-output
// library; they differ only in this output-mode decision.
#include "drum/engine/vemo_drums.h"
#include "platform/vst/plugin_entry.h"

namespace vst {

AudioEffect* createEffectInstance(audioMasterCallback host, int32_t /*hostVersion*/) {
#ifdef VEMO_DRUM_MULTI_OUTPUT
  constexpr auto build = vemo::drum::OutputMode::MultiOutput;
#else
  constexpr auto build = vemo::drum::OutputMode::Stereo;
#endif
  return new vemo::drum::VemoDrums(host, vemo::drum::DrumServices::system(), build);
}

}  // namespace vst
