// The entry of an effect deliverable: builds EffectPlugin<Dsp> with the
// user's settings store (where its user bank lives).
#pragma once

#include "effects/frame/effect_plugin.h"
#include "platform/os/settings_store_factory.h"
#include "platform/os/special_folders.h"

namespace vemo::effects {

template <class Dsp>
vst::AudioEffect* createEffect(vst::audioMasterCallback host, const EffectIdentity& identity) {
  // The store is read during construction only; each instance gets its own.
  const std::unique_ptr<os::SettingsStore> settings =
      os::openUserSettingsStore(os::SpecialFolders());
  return new EffectPlugin<Dsp>(host, identity, settings.get());
}

}  // namespace vemo::effects
