/*
 * Wraps a cairo ARGB32 image surface, either allocated by cairo or laid over caller memory, and
 * reads it back as single pixels or as a PNG file. Reads go through pixels(), which flushes
 * pending cairo drawing first, so pixel and writePng see everything drawn so far.
 */
#include "platform/gui/image.h"

#include <cairo.h>

#include <cstdio>
#include <vector>

#include "platform/gui/png_codec.h"

namespace vemo::gui {

// Zero or negative sizes become 1, and the stored width and height are clamped the same way, so
// they match the surface.
Image::Image(int width, int height)
    : surface_(
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width), std::max(1, height))),
      width_(std::max(1, width)),
      height_(std::max(1, height)) {}

Image::Image(uint8_t* pixels, int width, int height, int stride)
    : surface_(
          cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride)),
      width_(width),
      height_(height) {}

Image::~Image() { cairo_surface_destroy(surface_); }

int Image::stride() const { return cairo_image_surface_get_stride(surface_); }

uint8_t* Image::pixels() {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

Colour Image::pixel(int x, int y) const {
  // Outside the image this answers a default Colour, which is black with alpha 255.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const auto* row = reinterpret_cast<const uint32_t*>(pixels() + static_cast<size_t>(y) * stride());
  const uint32_t v = row[x];
  // Alpha is the top byte of the native 32-bit word.
  const uint32_t a = v >> 24;
  auto straight = [a](uint32_t c) {
    // Un-premultiplies with rounding: for a = 128 and c = 64, (16320 + 64) / 128 = 128. The min
    // caps a channel that exceeds its alpha.
    return static_cast<uint8_t>(a == 0 ? 0u : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
  };
  return {straight((v >> 16) & 0xFF), straight((v >> 8) & 0xFF), straight(v & 0xFF),
          static_cast<uint8_t>(a)};
}

bool Image::writePng(const char* path) const {
  std::vector<uint8_t> bytes;
  if (!encodePng(pixels(), width_, height_, stride(), bytes)) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose can fail while flushing buffered data, so both it and the write must succeed.
  return std::fclose(file) == 0 && written;
}

}  // namespace vemo::gui
