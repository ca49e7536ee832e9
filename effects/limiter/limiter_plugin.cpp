// The VemoLimiter deliverable: the frame around LimiterDsp.
#include "effects/frame/effect_entry.h"
#include "effects/limiter/limiter_dsp.h"
#include "effects/limiter/limiter_identity.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffect<vemo::effects::LimiterDsp>(host,
                                                                vemo::effects::kLimiterIdentity);
}
