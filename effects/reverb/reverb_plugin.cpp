// The VemoReverb deliverable: the frame around ReverbDsp.
#include "effects/frame/effect_entry.h"
#include "effects/reverb/reverb_dsp.h"
#include "effects/reverb/reverb_identity.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffect<vemo::effects::ReverbDsp>(host,
                                                               vemo::effects::kReverbIdentity);
}
