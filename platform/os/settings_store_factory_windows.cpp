/*
 * Builds the Windows store: the registry directly below HKEY_CURRENT_USER; the folders are not
 * used.
 */
#include "platform/os/registry_settings_store.h"
#include "platform/os/settings_store_factory.h"

namespace vemo::os {

std::unique_ptr<SettingsStore> openUserSettingsStore(const SpecialFolders& /*folders*/) {
  return std::make_unique<RegistrySettingsStore>();
}

}  // namespace vemo::os
