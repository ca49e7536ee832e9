// The VemoCompressor deliverable: the frame around CompressorDsp, with its editor.
#include "effects/compressor/compressor_dsp.h"
#include "effects/compressor/compressor_editor_layout.h"
#include "effects/compressor/compressor_identity.h"
#include "effects/frame/editor/editor_entry.h"
#include "platform/vst/plugin_entry.h"

// Called by the host for each new instance; it wraps CompressorDsp in the frame together with its
// identity and editor layout.
vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffectWithEditor<vemo::effects::CompressorDsp>(
      host, vemo::effects::kCompressorIdentity, vemo::effects::compressor::kEditorLayout);
}
