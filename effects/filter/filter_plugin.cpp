// The VemoFilter deliverable: the frame around FilterDsp, with its editor.
#include "effects/filter/filter_dsp.h"
#include "effects/filter/filter_editor_layout.h"
#include "effects/filter/filter_identity.h"
#include "effects/frame/editor/editor_entry.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffectWithEditor<vemo::effects::FilterDsp>(
      host, vemo::effects::kFilterIdentity, vemo::effects::filter::kEditorLayout);
}
