// A settings store held in memory, with the same naming rules and answers as
// the file store; for tests of code that keeps settings.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/settings_store.h"

namespace vemo::os {

class MemorySettingsStore final : public SettingsStore {
 public:
  bool write(std::string_view keyPath, std::string_view valueName, SettingType type,
             std::span<const uint8_t> bytes) override;
  std::optional<SettingValue> read(std::string_view keyPath,
                                   std::string_view valueName) const override;
  bool deleteValue(std::string_view keyPath, std::string_view valueName) override;
  bool keyExists(std::string_view keyPath) const override;
  bool keyHasValues(std::string_view keyPath) const override;
  size_t largestValueSize(std::string_view keyPath) const override;

 private:
  using Values = std::map<std::string, SettingValue, std::less<>>;

  // Keyed by the path's components; the parents of a written key are entries
  // of their own, so they exist as keys.
  mutable std::mutex mutex_;
  std::map<std::vector<std::string>, Values> keys_;
};

}  // namespace vemo::os
