// An image buffer in cairo's ARGB32 layout (premultiplied alpha, 32-bit
// pixels in native order: B, G, R, A in memory on little-endian machines).
// Frames draw into one; windows present from one.
#pragma once

#include <cstdint>

#include "platform/gui/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vemo::gui {

class Image {
 public:
  // A cleared (transparent) image; width and height at least 1.
  Image(int width, int height);
  // An image over memory the caller owns (for example a shared-memory
  // segment), stride bytes per row; the memory must outlive the image.
  Image(uint8_t* pixels, int width, int height, int stride);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const;
  uint8_t* pixels();
  const uint8_t* pixels() const { return const_cast<Image*>(this)->pixels(); }
  cairo_surface_t* surface() const { return surface_; }

  // The pixel at x, y, un-premultiplied (alpha 0 gives black).
  Colour pixel(int x, int y) const;

  // Writes the image as an 8-bit RGBA PNG; false when it cannot be written.
  bool writePng(const char* path) const;

 private:
  cairo_surface_t* surface_;
  int width_;
  int height_;
};

}  // namespace vemo::gui
