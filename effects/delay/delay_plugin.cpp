// The VemoDelay deliverable: the frame around DelayDsp, with its editor.
#include "effects/delay/delay_dsp.h"
#include "effects/delay/delay_editor_layout.h"
#include "effects/delay/delay_identity.h"
#include "effects/frame/editor/editor_entry.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffectWithEditor<vemo::effects::DelayDsp>(
      host, vemo::effects::kDelayIdentity, vemo::effects::delay::kEditorLayout);
}
