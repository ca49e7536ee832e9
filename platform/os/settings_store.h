// The per-user settings store ("registry"): keys named by backslash paths such
// as "software\\VEMO Filter\\Data", each holding named values of three types.
// Backends: FileSettingsStore (a folder tree on disk) and MemorySettingsStore
// (for tests). Every operation is safe to call from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::os {

// Numbered as the Windows registry numbers its types, so a backend there can
// pass them through unchanged.
enum class SettingType : uint32_t {
  String = 1,  // text followed by one NUL byte
  Binary = 3,  // raw bytes
  Dword = 4,   // 32-bit unsigned, little-endian
};

constexpr bool isKnownSettingType(SettingType type) {
  return type == SettingType::String || type == SettingType::Binary || type == SettingType::Dword;
}

struct SettingValue {
  SettingType type = SettingType::Binary;
  std::vector<uint8_t> bytes;  // exactly what was written; its size is the value size
};

class SettingsStore {
 public:
  // The largest value one store accepts; larger writes fail, larger values read as absent.
  static constexpr size_t kMaxValueSize = size_t{64} << 20;

  virtual ~SettingsStore() = default;

  // Stores one value, creating the key and its parents when needed. Replaces a
  // value of the same name whatever its type. False when the key path or the
  // name is refused (see settings_key_path.h), the value is too large, or the
  // backend failed; the previous value is then unchanged.
  virtual bool write(std::string_view keyPath, std::string_view valueName, SettingType type,
                     std::span<const uint8_t> bytes) = 0;

  // The value, or nothing when it is absent, unreadable or the names are refused.
  virtual std::optional<SettingValue> read(std::string_view keyPath,
                                           std::string_view valueName) const = 0;

  // True when a value was removed.
  virtual bool deleteValue(std::string_view keyPath, std::string_view valueName) = 0;

  virtual bool keyExists(std::string_view keyPath) const = 0;

  // True when the key holds at least one readable value (sub-keys do not count).
  virtual bool keyHasValues(std::string_view keyPath) const = 0;

  // Size in bytes of the largest readable value in the key; 0 when the key is
  // absent or holds no value.
  virtual size_t largestValueSize(std::string_view keyPath) const = 0;

  // Typed conveniences over write and read. A value of another type, or a
  // DWORD that is not 4 bytes long, reads as absent. A string is read up to
  // its first NUL; text holding a NUL byte is refused on write.
  bool writeString(std::string_view keyPath, std::string_view valueName, std::string_view text);
  bool writeDword(std::string_view keyPath, std::string_view valueName, uint32_t number);
  bool writeBinary(std::string_view keyPath, std::string_view valueName,
                   std::span<const uint8_t> bytes);
  std::optional<std::string> readString(std::string_view keyPath, std::string_view valueName) const;
  std::optional<uint32_t> readDword(std::string_view keyPath, std::string_view valueName) const;
  std::optional<std::vector<uint8_t>> readBinary(std::string_view keyPath,
                                                 std::string_view valueName) const;
};

}  // namespace vemo::os
