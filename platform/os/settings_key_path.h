// The naming rules shared by every settings store. Key paths and value names
// are built from product strings and settings, so they are checked before any
// backend turns them into folders or files: a refused name can never reach
// outside the store.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::os {

// Longest key component or value name, in bytes; leaves room for the value
// file suffix within the 255-byte file name limit of common file systems.
inline constexpr size_t kMaxSettingsNameLength = 240;

// Suffix of the files that hold values in FileSettingsStore. Key components may
// not end with it, so a sub-key folder never shares a name with a value file.
inline constexpr std::string_view kSettingsValueFileSuffix = ".value";

// A value name: not empty, not "." or "..", no '/' or NUL byte, at most
// kMaxSettingsNameLength bytes. Backslashes are allowed in value names.
bool isAcceptedSettingsValueName(std::string_view name);

// A key component: a value name without '\\' that does not end with
// kSettingsValueFileSuffix.
bool isAcceptedSettingsKeyComponent(std::string_view component);

// Splits a key path at each '\\' ("software\\VEMO Filter\\Data" gives three
// components). Nothing when the path is empty or any component is refused,
// including the empty components of a leading, trailing or doubled '\\'.
std::optional<std::vector<std::string>> splitSettingsKeyPath(std::string_view keyPath);

}  // namespace vemo::os
