/*
 * Keeps settings in a map from key-path components to a name-sorted map of values, all under one
 * mutex. Each method first splits and checks the path, and the value name where it takes one,
 * outside the lock, then locks only for the lookup or change. A write also enters every parent key
 * as an empty entry, so keyExists answers true for the parents while keyHasValues answers false.
 */
#include "platform/os/memory_settings_store.h"

#include <algorithm>

#include "platform/os/settings_key_path.h"

namespace vemo::os {

bool MemorySettingsStore::write(std::string_view keyPath, std::string_view valueName,
                                SettingType type, std::span<const uint8_t> bytes) {
  std::optional<std::vector<std::string>> components = splitSettingsKeyPath(keyPath);
  // Every check runs before the map is touched, so a rejected write creates no key, not even a
  // parent.
  if (!components || !isAcceptedSettingsValueName(valueName) || !isKnownSettingType(type) ||
      bytes.size() > kMaxValueSize) {
    return false;
  }
  std::lock_guard lock(mutex_);
  // For components a, b, c this enters [a] and [a, b]; try_emplace leaves a parent that already
  // exists, and its values, untouched.
  for (size_t depth = 1; depth < components->size(); ++depth) {
    keys_.try_emplace(std::vector<std::string>(components->begin(), components->begin() + depth));
  }
  // operator[] creates the key and the value when new; an existing value has both its type and its
  // bytes replaced.
  SettingValue& value = keys_[std::move(*components)][std::string(valueName)];
  value.type = type;
  value.bytes.assign(bytes.begin(), bytes.end());
  return true;
}

std::optional<SettingValue> MemorySettingsStore::read(std::string_view keyPath,
                                                      std::string_view valueName) const {
  const std::optional<std::vector<std::string>> components = splitSettingsKeyPath(keyPath);
  if (!components || !isAcceptedSettingsValueName(valueName)) {
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  const auto key = keys_.find(*components);
  if (key == keys_.end()) {
    return std::nullopt;
  }
  // The transparent std::less<> of Values lets find take the string_view directly.
  const auto value = key->second.find(valueName);
  if (value == key->second.end()) {
    return std::nullopt;
  }
  return value->second;
}

bool MemorySettingsStore::deleteValue(std::string_view keyPath, std::string_view valueName) {
  const std::optional<std::vector<std::string>> components = splitSettingsKeyPath(keyPath);
  if (!components || !isAcceptedSettingsValueName(valueName)) {
    return false;
  }
  std::lock_guard lock(mutex_);
  const auto key = keys_.find(*components);
  if (key == keys_.end()) {
    return false;
  }
  const auto value = key->second.find(valueName);
  if (value == key->second.end()) {
    return false;
  }
  // Only the value goes; the key stays, so keyExists still answers true for it.
  key->second.erase(value);
  return true;
}

bool MemorySettingsStore::keyExists(std::string_view keyPath) const {
  const std::optional<std::vector<std::string>> components = splitSettingsKeyPath(keyPath);
  std::lock_guard lock(mutex_);
  return components && keys_.contains(*components);
}

bool MemorySettingsStore::keyHasValues(std::string_view keyPath) const {
  const std::optional<std::vector<std::string>> components = splitSettingsKeyPath(keyPath);
  if (!components) {
    return false;
  }
  std::lock_guard lock(mutex_);
  const auto key = keys_.find(*components);
  // A parent entered by write has no values, so it answers false here.
  return key != keys_.end() && !key->second.empty();
}

size_t MemorySettingsStore::largestValueSize(std::string_view keyPath) const {
  const std::optional<std::vector<std::string>> components = splitSettingsKeyPath(keyPath);
  if (!components) {
    return 0;
  }
  std::lock_guard lock(mutex_);
  const auto key = keys_.find(*components);
  // Zero both for an absent key and for a key whose values are all empty.
  size_t largest = 0;
  if (key != keys_.end()) {
    for (const auto& [name, value] : key->second) {
      largest = std::max(largest, value.bytes.size());
    }
  }
  return largest;
}

}  // namespace vemo::os
