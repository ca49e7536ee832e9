/*
 * Converts between PNG bytes and premultiplied ARGB32 pixels with libpng's simplified API.
 * Decoding reads the header first to refuse empty or oversized images, has libpng produce straight
 * BGRA bytes, and then premultiplies each pixel into one 32-bit word. Encoding undoes the
 * premultiplication into an RGBA buffer and writes it to memory in two passes, first to learn the
 * size.
 */
#include "platform/gui/png_codec.h"

#include <png.h>

#include <cstring>

namespace vemo::gui {

bool decodePng(std::span<const uint8_t> bytes, DecodedPng& out) {
  if (bytes.empty()) return false;
  png_image image;
  // The simplified API needs a zeroed struct with only the version set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  // Checked before allocating, which caps the buffer at 16384 × 16384 × 4 bytes, that is 1 GiB.
  if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide ||
      image.height > kMaxPngSide) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: a native ARGB32 word on little-endian
  // PNG_IMAGE_SIZE is the byte size of the whole image in the format just chosen.
  std::vector<uint8_t> straight(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use tightly packed rows.
  if (!png_image_finish_read(&image, nullptr, straight.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* p = &straight[i * 4];
    const uint32_t a = p[3];
    // Premultiplies with rounding: c = 200 and a = 128 give (25600 + 127) / 255 = 100.
    auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
    // The bytes are B, G, R, A, so red comes from p[2] and blue from p[0].
    out.pixels[i] = (a << 24) | (pre(p[2]) << 16) | (pre(p[1]) << 8) | pre(p[0]);
  }
  return true;
}

bool encodePng(const uint8_t* pixels, int width, int height, int stride,
               std::vector<uint8_t>& out) {
  // Rejected before any buffer is sized from them.
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = row[x];
      const uint32_t a = v >> 24;
      auto straight = [a](uint32_t c) {
        // The inverse of the decoder's premultiplication. It rounds, and the min caps a channel
        // that exceeds its alpha.
        return a == 0 ? 0u : std::min<uint32_t>(255, (c * 255 + a / 2) / a);
      };
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      // The word's bits 16 to 23 hold red, which goes first in RGBA.
      p[0] = static_cast<uint8_t>(straight((v >> 16) & 0xFF));
      p[1] = static_cast<uint8_t>(straight((v >> 8) & 0xFF));
      p[2] = static_cast<uint8_t>(straight(v & 0xFF));
      p[3] = static_cast<uint8_t>(a);
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer the call only reports the needed size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return false;
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
    return false;
  // Trimmed to the size actually written.
  out.resize(size);
  return true;
}

}  // namespace vemo::gui
