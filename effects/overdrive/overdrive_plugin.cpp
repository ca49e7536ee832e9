// The VemoOverdrive deliverable: the frame around OverdriveDsp.
#include "effects/frame/effect_entry.h"
#include "effects/overdrive/overdrive_dsp.h"
#include "effects/overdrive/overdrive_identity.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host, int32_t /*hostVersion*/) {
  return vemo::effects::createEffect<vemo::effects::OverdriveDsp>(host, vemo::effects::kOverdriveIdentity);
}
