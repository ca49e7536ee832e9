// The VemoDelay deliverable: the frame around DelayDsp.
#include "effects/delay/delay_dsp.h"
#include "effects/delay/delay_identity.h"
#include "effects/frame/effect_entry.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffect<vemo::effects::DelayDsp>(host, vemo::effects::kDelayIdentity);
}
