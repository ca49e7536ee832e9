/*
 * Checks value names and key components against the shared naming rules, and splits a key path
 * into components, refusing the whole path when any component fails.
 */
#include "platform/os/settings_key_path.h"

namespace vemo::os {

bool isAcceptedSettingsValueName(std::string_view name) {
  if (name.empty() || name.size() > kMaxSettingsNameLength || name == "." || name == "..") {
    return false;
  }
  // The explicit length 2 keeps the NUL in the set; as a plain C string the set would end before
  // it.
  return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool isAcceptedSettingsKeyComponent(std::string_view component) {
  return isAcceptedSettingsValueName(component) && component.find('\\') == std::string_view::npos &&
         !component.ends_with(kSettingsValueFileSuffix);
}

std::optional<std::vector<std::string>> splitSettingsKeyPath(std::string_view keyPath) {
  std::vector<std::string> components;
  size_t start = 0;
  while (true) {
    // "a\\b" gives "a" then "b"; "a\\" ends with an empty component, which is refused.
    const size_t end = keyPath.find('\\', start);
    const std::string_view component =
        keyPath.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!isAcceptedSettingsKeyComponent(component)) {
      return std::nullopt;
    }
    components.emplace_back(component);
    if (end == std::string_view::npos) {
      return components;
    }
    start = end + 1;
  }
}

}  // namespace vemo::os
