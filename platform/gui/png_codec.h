// PNG decoding and encoding with libpng's simplified interface. Decoded
// images are premultiplied ARGB32 (cairo's layout); the encoder writes 8-bit
// RGBA with fixed settings, so equal pixels give equal bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vemo::gui {

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // premultiplied ARGB32, row after row
};

// Largest side accepted from a PNG; bigger or damaged files are refused.
constexpr int kMaxPngSide = 16384;

// False (and nothing decoded) for a damaged, truncated or oversized PNG.
bool decodePng(std::span<const uint8_t> bytes, DecodedPng& out);

// Encodes premultiplied ARGB32 pixels (stride in bytes).
bool encodePng(const uint8_t* pixels, int width, int height, int stride, std::vector<uint8_t>& out);

}  // namespace vemo::gui
