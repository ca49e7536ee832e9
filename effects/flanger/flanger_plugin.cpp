// The VemoFlanger deliverable: the frame around FlangerDsp, with its editor.
#include "effects/flanger/flanger_dsp.h"
#include "effects/flanger/flanger_editor_layout.h"
#include "effects/flanger/flanger_identity.h"
#include "effects/frame/editor/editor_entry.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffectWithEditor<vemo::effects::FlangerDsp>(
      host, vemo::effects::kFlangerIdentity, vemo::effects::flanger::kEditorLayout);
}
