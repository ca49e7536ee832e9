// The VemoChorus deliverable: the frame around ChorusDsp.
#include "effects/chorus/chorus_dsp.h"
#include "effects/chorus/chorus_identity.h"
#include "effects/frame/effect_entry.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffect<vemo::effects::ChorusDsp>(host,
                                                               vemo::effects::kChorusIdentity);
}
