// The settings store on disk, for systems without a registry: one folder per
// key below a root folder (the key path with '\\' read as '/'), one file per
// value ("<name>.value") holding its type, size, bytes and a CRC-32. Each write
// goes to a temporary file in the key's folder that is flushed to disk and
// then renamed over the value, so readers and concurrent writers (threads or
// processes) only ever see a complete old or new value. A file that is torn,
// corrupted or not of this format reads as absent.
#pragma once

#include <string>

#include "platform/os/settings_store.h"

namespace vemo::os {

class SpecialFolders;

class FileSettingsStore final : public SettingsStore {
 public:
  // rootFolder is created (mode 0700) on the first write. An empty root makes
  // every operation fail.
  explicit FileSettingsStore(std::string rootFolder);

  // "<config base>/VEMO Studio/registry/", or empty when no config base is known.
  static std::string defaultRootFolder(const SpecialFolders& folders);

  const std::string& rootFolder() const { return root_; }

  bool write(std::string_view keyPath, std::string_view valueName, SettingType type,
             std::span<const uint8_t> bytes) override;
  std::optional<SettingValue> read(std::string_view keyPath,
                                   std::string_view valueName) const override;
  bool deleteValue(std::string_view keyPath, std::string_view valueName) override;
  bool keyExists(std::string_view keyPath) const override;
  bool keyHasValues(std::string_view keyPath) const override;
  size_t largestValueSize(std::string_view keyPath) const override;

 private:
  std::string root_;
};

}  // namespace vemo::os
