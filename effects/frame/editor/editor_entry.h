// The entry of an effect deliverable with an editor: the effect as
// effect_entry.h builds it, with a VemoEditor made from its layout table.
// A build without editors (VEMO_WITHOUT_EDITORS, the Windows build for now)
// makes the effect alone.
#pragma once

#include <memory>

#include "effects/frame/editor/editor_layout.h"
#include "effects/frame/effect_entry.h"
#if !VEMO_WITHOUT_EDITORS
#include "effects/frame/editor/vemo_editor.h"
#endif

namespace vemo::effects {

template <class Dsp>
#if VEMO_WITHOUT_EDITORS
[[gnu::always_inline]]
#endif
inline vst::AudioEffect*
createEffectWithEditor(vst::audioMasterCallback host, const EffectIdentity& identity,
                       const editor::EditorLayout& layout) {
  vst::AudioEffect* created = createEffect<Dsp>(host, identity);
#if VEMO_WITHOUT_EDITORS
  (void)layout;
#else
  auto& effect = static_cast<VemoEffect&>(*created);
  effect.setEditor(std::make_unique<editor::VemoEditor>(effect, layout));
#endif
  return created;
}

}  // namespace vemo::effects
