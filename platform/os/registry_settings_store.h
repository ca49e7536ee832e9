// The settings store in the Windows registry of the current user: a key path
// "software\\VEMO Filter\\Data" is that key under HKEY_CURRENT_USER, values
// keep the registry's own types (REG_SZ, REG_BINARY, REG_DWORD). Strings are
// UTF-8 here and UTF-16 in the registry, so other programs read them as
// text. Key and value names compare without regard to case, as the registry
// compares them. Each write opens (creating when needed) the key, sets one value and
// closes it; the registry makes every value change atomic. Windows builds
// only; code reaches it through openUserSettingsStore.
#pragma once

#include <string>

#include "platform/os/settings_store.h"

namespace vemo::os {

class RegistrySettingsStore final : public SettingsStore {
 public:
  // Key paths are taken below HKEY_CURRENT_USER\<rootKey> (a key path itself;
  // empty: directly below HKEY_CURRENT_USER). Tests pass a key of their own.
  explicit RegistrySettingsStore(std::string rootKey = {});

  bool write(std::string_view keyPath, std::string_view valueName, SettingType type,
             std::span<const uint8_t> bytes) override;
  std::optional<SettingValue> read(std::string_view keyPath,
                                   std::string_view valueName) const override;
  bool deleteValue(std::string_view keyPath, std::string_view valueName) override;
  bool keyExists(std::string_view keyPath) const override;
  bool keyHasValues(std::string_view keyPath) const override;
  size_t largestValueSize(std::string_view keyPath) const override;

  // Removes the key with all its sub-keys and values (for tests that clean
  // up their own root); false when it could not be removed.
  bool deleteTree(std::string_view keyPath);

 private:
  std::string rootKey_;
};

}  // namespace vemo::os
