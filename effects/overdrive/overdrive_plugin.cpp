// The VemoOverdrive deliverable: the frame around OverdriveDsp, with its editor.
#include "effects/frame/editor/editor_entry.h"
#include "effects/overdrive/overdrive_dsp.h"
#include "effects/overdrive/overdrive_editor_layout.h"
#include "effects/overdrive/overdrive_identity.h"
#include "platform/vst/plugin_entry.h"

// The host's entry point builds one overdrive instance per call, pairing OverdriveDsp with its
// identity and editor layout; the host version is ignored.
vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffectWithEditor<vemo::effects::OverdriveDsp>(
      host, vemo::effects::kOverdriveIdentity, vemo::effects::overdrive::kEditorLayout);
}
