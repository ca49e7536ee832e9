// Loading and storing 16- and 32-bit values in a given byte order from raw
// byte arrays of exactly that width. The callers own the bounds checks.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace vemo::byte_order {

// The bytes are promoted to int before the shift, so b[0] << 8 keeps its high bits and the cast
// keeps the low 16: {0x12, 0x34} gives 0x1234.
constexpr uint16_t loadU16BE(std::span<const uint8_t, 2> b) noexcept {
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
constexpr uint16_t loadU16LE(std::span<const uint8_t, 2> b) noexcept {
  return static_cast<uint16_t>((b[1] << 8) | b[0]);
}
// Each byte is widened to uint32_t before its shift, so the whole value is built in unsigned
// 32-bit arithmetic rather than in the promoted int.
constexpr uint32_t loadU32BE(std::span<const uint8_t, 4> b) noexcept {
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}
constexpr uint32_t loadU32LE(std::span<const uint8_t, 4> b) noexcept {
  return (uint32_t{b[3]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[1]} << 8) | uint32_t{b[0]};
}

// Each cast keeps only the low 8 bits of the shifted value: 0x1234 stores {0x12, 0x34} here and
// {0x34, 0x12} in the LE form.
constexpr void storeU16BE(std::span<uint8_t, 2> b, uint16_t v) noexcept {
  b[0] = static_cast<uint8_t>(v >> 8);
  b[1] = static_cast<uint8_t>(v);
}
constexpr void storeU16LE(std::span<uint8_t, 2> b, uint16_t v) noexcept {
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}
constexpr void storeU32BE(std::span<uint8_t, 4> b, uint32_t v) noexcept {
  b[0] = static_cast<uint8_t>(v >> 24);
  b[1] = static_cast<uint8_t>(v >> 16);
  b[2] = static_cast<uint8_t>(v >> 8);
  b[3] = static_cast<uint8_t>(v);
}
constexpr void storeU32LE(std::span<uint8_t, 4> b, uint32_t v) noexcept {
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
  b[2] = static_cast<uint8_t>(v >> 16);
  b[3] = static_cast<uint8_t>(v >> 24);
}

// std::bit_cast copies the 32 bits unchanged, so on IEEE-754 platforms 0x3F800000 gives 1.0f and
// bitsOfFloat gives the same bits back.
constexpr float floatFromBits(uint32_t bits) noexcept { return std::bit_cast<float>(bits); }
constexpr uint32_t bitsOfFloat(float value) noexcept { return std::bit_cast<uint32_t>(value); }

}  // namespace vemo::byte_order
