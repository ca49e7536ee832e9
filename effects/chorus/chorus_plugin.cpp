// The VemoChorus deliverable: the frame around ChorusDsp, with its editor.
#include "effects/chorus/chorus_dsp.h"
#include "effects/chorus/chorus_editor_layout.h"
#include "effects/chorus/chorus_identity.h"
#include "effects/frame/editor/editor_entry.h"
#include "platform/vst/plugin_entry.h"

vst::AudioEffect* vst::createEffectInstance(vst::audioMasterCallback host,
                                            int32_t /*hostVersion*/) {
  return vemo::effects::createEffectWithEditor<vemo::effects::ChorusDsp>(
      host, vemo::effects::kChorusIdentity, vemo::effects::chorus::kEditorLayout);
}
