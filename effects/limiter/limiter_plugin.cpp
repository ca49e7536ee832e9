// The VemoLimiter deliverable: the frame around LimiterDsp, with its editor.
#include "effects/frame/editor/editor_entry.h"
#include "effects/limiter/limiter_dsp.h"
#include "effects/limiter/limiter_editor_layout.h"
#include "effects/limiter/limiter_identity.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffectWithEditor<vemo::effects::LimiterDsp>(
      host, vemo::effects::kLimiterIdentity, vemo::effects::limiter::kEditorLayout);
}
