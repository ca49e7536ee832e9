// Little-endian fields of RIFF files, independent of the machine's order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace wavio {

inline std::uint16_t readU16(const std::uint8_t* bytes) noexcept {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Each byte is widened to 32 bits before shifting, so a top byte of 0x80 or more does not shift
// into an int's sign bit.
inline std::uint32_t readU32(const std::uint8_t* bytes) noexcept {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Compares exactly four bytes; the caller must supply at least four readable bytes at each
// pointer.
inline bool hasId(const std::uint8_t* bytes, std::string_view id) noexcept {
  return std::memcmp(bytes, id.data(), 4) == 0;
}

// Low byte first, then high byte.
inline void appendU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Emits the value low byte first: 0x12345678 becomes 78 56 34 12.
inline void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// Copies four characters as bytes with no terminator; id needs at least four characters.
inline void appendId(std::vector<std::uint8_t>& out, std::string_view id) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(id[i]));
  }
}

}  // namespace wavio
