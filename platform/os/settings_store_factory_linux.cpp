/*
 * Builds the Linux store: a FileSettingsStore rooted where FileSettingsStore::defaultRootFolder
 * places it for these folders.
 */
#include "platform/os/file_settings_store.h"
#include "platform/os/settings_store_factory.h"

namespace vemo::os {

std::unique_ptr<SettingsStore> openUserSettingsStore(const SpecialFolders& folders) {
  return std::make_unique<FileSettingsStore>(FileSettingsStore::defaultRootFolder(folders));
}

}  // namespace vemo::os
