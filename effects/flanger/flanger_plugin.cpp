// The VemoFlanger deliverable: the frame around FlangerDsp.
#include "effects/flanger/flanger_dsp.h"
#include "effects/flanger/flanger_identity.h"
#include "effects/frame/effect_entry.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffect<vemo::effects::FlangerDsp>(host,
                                                                vemo::effects::kFlangerIdentity);
}
