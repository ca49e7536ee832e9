// The entry of an effect deliverable: builds EffectPlugin<Dsp> with the
// user's settings store (where its user bank lives).
#pragma once

#include "effects/frame/effect_plugin.h"
#include "platform/os/file_settings_store.h"
#include "platform/os/special_folders.h"

namespace vemo::effects {

template <class Dsp>
vst::AudioEffect* createEffect(vst::audioMasterCallback host, const EffectIdentity& identity) {
  // The store is read during construction only; each instance gets its own.
  os::FileSettingsStore settings(os::FileSettingsStore::defaultRootFolder(os::SpecialFolders()));
  return new EffectPlugin<Dsp>(host, identity, &settings);
}

}  // namespace vemo::effects
