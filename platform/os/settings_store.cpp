/*
 * Typed helpers built only on the virtual write and read, so every backend shares one encoding:
 * strings as text plus one NUL, DWORDs as four little-endian bytes, binary as given. Reads return
 * nothing when the stored type differs from the one asked for.
 */
#include "platform/os/settings_store.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/byte_order.h"

namespace vemo::os {

bool SettingsStore::writeString(std::string_view keyPath, std::string_view valueName,
                                std::string_view text) {
  // Refused because reading stops at the first NUL, so such text could not be read back whole.
  if (text.find('\0') != std::string_view::npos) {
    return false;
  }
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return write(keyPath, valueName, SettingType::String, bytes);
}

bool SettingsStore::writeDword(std::string_view keyPath, std::string_view valueName,
                               uint32_t number) {
  // 0x01020304 is stored as bytes 04 03 02 01.
  std::array<uint8_t, 4> bytes{};
  byte_order::storeU32LE(bytes, number);
  return write(keyPath, valueName, SettingType::Dword, bytes);
}

bool SettingsStore::writeBinary(std::string_view keyPath, std::string_view valueName,
                                std::span<const uint8_t> bytes) {
  return write(keyPath, valueName, SettingType::Binary, bytes);
}

std::optional<std::string> SettingsStore::readString(std::string_view keyPath,
                                                     std::string_view valueName) const {
  std::optional<SettingValue> value = read(keyPath, valueName);
  if (!value || value->type != SettingType::String) {
    return std::nullopt;
  }
  // A string without any NUL is returned whole.
  const auto end = std::find(value->bytes.begin(), value->bytes.end(), uint8_t{0});
  return std::string(value->bytes.begin(), end);
}

std::optional<uint32_t> SettingsStore::readDword(std::string_view keyPath,
                                                 std::string_view valueName) const {
  std::optional<SettingValue> value = read(keyPath, valueName);
  // The size check makes the fixed four-byte span below valid.
  if (!value || value->type != SettingType::Dword || value->bytes.size() != 4) {
    return std::nullopt;
  }
  return byte_order::loadU32LE(std::span<const uint8_t, 4>(value->bytes.data(), 4));
}

std::optional<std::vector<uint8_t>> SettingsStore::readBinary(std::string_view keyPath,
                                                              std::string_view valueName) const {
  std::optional<SettingValue> value = read(keyPath, valueName);
  if (!value || value->type != SettingType::Binary) {
    return std::nullopt;
  }
  return std::move(value->bytes);
}

}  // namespace vemo::os
