// The user's own settings store, chosen for the system at build time: on
// Linux a FileSettingsStore under the configuration folder, on Windows the
// registry under HKEY_CURRENT_USER. Code that keeps settings asks here and
// never names a backend.
#pragma once

#include <memory>

#include "platform/os/settings_store.h"

namespace vemo::os {

class SpecialFolders;

std::unique_ptr<SettingsStore> openUserSettingsStore(const SpecialFolders& folders);

}  // namespace vemo::os
