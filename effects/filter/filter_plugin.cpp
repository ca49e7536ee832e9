// The VemoFilter deliverable: the frame around FilterDsp.
#include "effects/filter/filter_dsp.h"
#include "effects/filter/filter_identity.h"
#include "effects/frame/effect_entry.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host, int32_t /*hostVersion*/) {
  return vemo::effects::createEffect<vemo::effects::FilterDsp>(host, vemo::effects::kFilterIdentity);
}
