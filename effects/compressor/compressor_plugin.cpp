// The VemoCompressor deliverable: the frame around CompressorDsp.
#include "effects/compressor/compressor_dsp.h"
#include "effects/compressor/compressor_identity.h"
#include "effects/frame/effect_entry.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffect<vemo::effects::CompressorDsp>(
      host, vemo::effects::kCompressorIdentity);
}
