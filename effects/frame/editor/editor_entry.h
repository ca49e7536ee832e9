// The entry of an effect deliverable with an editor: the effect as
// effect_entry.h builds it, with a VemoEditor made from its layout table.
#pragma once

#include <memory>

#include "effects/frame/editor/vemo_editor.h"
#include "effects/frame/effect_entry.h"

namespace vemo::effects {

template <class Dsp>
vst::AudioEffect* createEffectWithEditor(vst::audioMasterCallback host,
                                         const EffectIdentity& identity,
                                         const editor::EditorLayout& layout) {
  vst::AudioEffect* created = createEffect<Dsp>(host, identity);
  auto& effect = static_cast<VemoEffect&>(*created);
  effect.setEditor(std::make_unique<editor::VemoEditor>(effect, layout));
  return created;
}

}  // namespace vemo::effects
