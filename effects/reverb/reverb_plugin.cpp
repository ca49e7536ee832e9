// The VemoReverb deliverable: the frame around ReverbDsp, with its editor.
#include "effects/frame/editor/editor_entry.h"
#include "effects/reverb/reverb_dsp.h"
#include "effects/reverb/reverb_editor_layout.h"
#include "effects/reverb/reverb_identity.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffectWithEditor<vemo::effects::ReverbDsp>(
      host, vemo::effects::kReverbIdentity, vemo::effects::reverb::kEditorLayout);
}
