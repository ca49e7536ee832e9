/*
 * Maps the settings store onto the registry below HKEY_CURRENT_USER. Each public method first
 * joins the root and key path into a UTF-16 key name with fullKey and checks the value name, so a
 * refused name never reaches the registry. It then opens, or for write creates, the key through a
 * Key holder that closes the handle when it leaves scope. Reads go through readOpenValue, which
 * keeps only REG_SZ, REG_BINARY and REG_DWORD values and turns strings back into the UTF-8 form
 * with one trailing NUL; keyHasValues and largestValueSize enumerate a key's values and read each
 * one through it too.
 */
#include "platform/os/registry_settings_store.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/os/settings_key_path.h"
#include "platform/os/windows_text.h"

namespace vemo::os {
namespace {

// Owns one open registry handle and closes it on destruction; copying is deleted so a handle is
// never closed twice.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Gives RegCreateKeyExW or RegOpenKeyExW the address to fill with the opened handle.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The full key below HKEY_CURRENT_USER in UTF-16, or nothing when the path
// is refused by the shared naming rules.
std::optional<std::wstring> fullKey(const std::string& root, std::string_view keyPath) {
  const auto components = splitSettingsKeyPath(keyPath);
  if (!components) return std::nullopt;
  // The root is not checked by the naming rules and is joined as given: root "" with "a\\b" gives
  // "a\\b", root "T" gives "T\\a\\b"; the empty check keeps a leading backslash out.
  std::string path = root;
  for (const std::string& component : *components) {
    if (!path.empty()) path += '\\';
    path += component;
  }
  return windows::wideFromUtf8(path);
}

std::optional<std::wstring> wideValueName(std::string_view name) {
  if (!isAcceptedSettingsValueName(name)) return std::nullopt;
  return windows::wideFromUtf8(name);
}

// The value's registry form: a string as UTF-16 up to its first NUL, with
// one terminating NUL; binary and DWORD values as they are (a DWORD that is
// not 4 bytes long is stored, and reads as absent, as in the other stores).
std::optional<std::vector<uint8_t>> registryBytes(SettingType type,
                                                  std::span<const uint8_t> bytes) {
  if (type != SettingType::String) return std::vector<uint8_t>(bytes.begin(), bytes.end());
  // Only the text before the first NUL is kept: bytes 'a','b',0 give L"ab", stored as (2+1)*2 = 6
  // bytes, the last two zero.
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  const std::optional<std::wstring> wide = windows::wideFromUtf8(std::string_view(
      reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(end - bytes.begin())));
  if (!wide) return std::nullopt;
  // Zero-filled and one character longer than the text, so the copy below leaves the terminating
  // NUL in place.
  std::vector<uint8_t> result((wide->size() + 1) * sizeof(wchar_t), 0);
  std::copy_n(reinterpret_cast<const uint8_t*>(wide->data()), wide->size() * sizeof(wchar_t),
              result.begin());
  return result;
}

std::optional<SettingValue> readOpenValue(HKEY key, const wchar_t* name) {
  // Up to four tries; a value that keeps growing between the size query and the read is reported
  // absent.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    // The first call asks only for type and size, so an oversized value is refused before any
    // buffer is allocated.
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        size > SettingsStore::kMaxValueSize) {
      return std::nullopt;
    }
    std::vector<uint8_t> bytes(size);
    DWORD got = size;
    const LONG status = ::RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &got);
    if (status == ERROR_MORE_DATA) continue;  // grew between the two calls
    if (status != ERROR_SUCCESS || got > size) return std::nullopt;
    bytes.resize(got);
    SettingValue value;
    switch (type) {
      case REG_SZ: {
        std::wstring_view wide(reinterpret_cast<const wchar_t*>(bytes.data()),
                               bytes.size() / sizeof(wchar_t));
        // Cut at the first NUL, or at the end when there is none (min turns npos into the size);
        // an odd trailing byte was already dropped by the division.
        wide = wide.substr(0, std::min(wide.find(L'\0'), wide.size()));
        const std::optional<std::string> text = windows::utf8FromWide(wide);
        if (!text) return std::nullopt;
        value.type = SettingType::String;
        value.bytes.assign(text->begin(), text->end());
        // Adds the one NUL that SettingType::String values carry, as writeString stores them.
        value.bytes.push_back(0);
        return value;
      }
      case REG_BINARY:
        value.type = SettingType::Binary;
        value.bytes = std::move(bytes);
        return value;
      case REG_DWORD:
        if (bytes.size() != 4) return std::nullopt;
        value.type = SettingType::Dword;
        value.bytes = std::move(bytes);
        return value;
      // Other registry types, such as REG_EXPAND_SZ or REG_MULTI_SZ, read as absent.
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

RegistrySettingsStore::RegistrySettingsStore(std::string rootKey) : rootKey_(std::move(rootKey)) {}

bool RegistrySettingsStore::write(std::string_view keyPath, std::string_view valueName,
                                  SettingType type, std::span<const uint8_t> bytes) {
  const auto key = fullKey(rootKey_, keyPath);
  const auto name = wideValueName(valueName);
  // Every check runs before the registry is touched, so refused input creates no key.
  if (!key || !name || !isKnownSettingType(type) || bytes.size() > kMaxValueSize) return false;
  const auto data = registryBytes(type, bytes);
  if (!data) return false;
  Key opened;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, key->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, opened.out(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The cast passes the type through because SettingType uses the registry's own numbers.
  return ::RegSetValueExW(opened.get(), name->c_str(), 0, static_cast<DWORD>(type), data->data(),
                          static_cast<DWORD>(data->size())) == ERROR_SUCCESS;
}

std::optional<SettingValue> RegistrySettingsStore::read(std::string_view keyPath,
                                                        std::string_view valueName) const {
  const auto key = fullKey(rootKey_, keyPath);
  const auto name = wideValueName(valueName);
  if (!key || !name) return std::nullopt;
  Key opened;
  // Opened for querying only; a missing key reads as absent rather than being created.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, key->c_str(), 0, KEY_QUERY_VALUE, opened.out()) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return readOpenValue(opened.get(), name->c_str());
}

bool RegistrySettingsStore::deleteValue(std::string_view keyPath, std::string_view valueName) {
  const auto key = fullKey(rootKey_, keyPath);
  const auto name = wideValueName(valueName);
  if (!key || !name) return false;
  Key opened;
  // A missing key means nothing was removed, so false.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, key->c_str(), 0, KEY_SET_VALUE, opened.out()) !=
      ERROR_SUCCESS) {
    return false;
  }
  return ::RegDeleteValueW(opened.get(), name->c_str()) == ERROR_SUCCESS;
}

bool RegistrySettingsStore::keyExists(std::string_view keyPath) const {
  const auto key = fullKey(rootKey_, keyPath);
  Key opened;
  return key && ::RegOpenKeyExW(HKEY_CURRENT_USER, key->c_str(), 0, KEY_READ, opened.out()) ==
                    ERROR_SUCCESS;
}

bool RegistrySettingsStore::keyHasValues(std::string_view keyPath) const {
  const auto key = fullKey(rootKey_, keyPath);
  Key opened;
  if (!key || ::RegOpenKeyExW(HKEY_CURRENT_USER, key->c_str(), 0, KEY_READ, opened.out()) !=
                  ERROR_SUCCESS) {
    return false;
  }
  DWORD count = 0;
  DWORD longestName = 0;
  if (::RegQueryInfoKeyW(opened.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The longest name length counts characters without the terminator, hence the extra slot.
  std::vector<wchar_t> name(longestName + 1);
  for (DWORD i = 0; i < count; ++i) {
    // Reset on every pass because RegEnumValueW overwrites it with the name's length.
    DWORD length = static_cast<DWORD>(name.size());
    // A value only counts when readOpenValue accepts it; one of another type or too large is
    // skipped.
    if (::RegEnumValueW(opened.get(), i, name.data(), &length, nullptr, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS &&
        readOpenValue(opened.get(), name.data())) {
      return true;
    }
  }
  return false;
}

size_t RegistrySettingsStore::largestValueSize(std::string_view keyPath) const {
  const auto key = fullKey(rootKey_, keyPath);
  Key opened;
  if (!key || ::RegOpenKeyExW(HKEY_CURRENT_USER, key->c_str(), 0, KEY_READ, opened.out()) !=
                  ERROR_SUCCESS) {
    return 0;
  }
  DWORD count = 0;
  DWORD longestName = 0;
  if (::RegQueryInfoKeyW(opened.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return 0;
  }
  // Sizes as read (a string's UTF-8 size), so a buffer of this size holds any value.
  size_t largest = 0;
  std::vector<wchar_t> name(longestName + 1);
  for (DWORD i = 0; i < count; ++i) {
    DWORD length = static_cast<DWORD>(name.size());
    if (::RegEnumValueW(opened.get(), i, name.data(), &length, nullptr, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS) {
      continue;
    }
    if (const auto value = readOpenValue(opened.get(), name.data())) {
      // A REG_SZ of L"ab" (6 bytes in the registry) counts as 3: "ab" and its NUL.
      largest = std::max(largest, value->bytes.size());
    }
  }
  return largest;
}

bool RegistrySettingsStore::deleteTree(std::string_view keyPath) {
  const auto key = fullKey(rootKey_, keyPath);
  if (!key) return false;
  // True only when both deletions report success.
  const LONG status = ::RegDeleteTreeW(HKEY_CURRENT_USER, key->c_str());
  if (status != ERROR_SUCCESS) return false;
  return ::RegDeleteKeyW(HKEY_CURRENT_USER, key->c_str()) == ERROR_SUCCESS;
}

}  // namespace vemo::os
