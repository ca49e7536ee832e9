// A decoded PNG, shared and reference-counted. Bitmaps found by name in the
// module's "PNG" resources are decoded once per loaded library and shared by
// every control and editor that uses them.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/gui/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vemo::gui {

class Bitmap {
 public:
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // Null for bytes that are not a PNG this kit reads.
  static std::shared_ptr<const Bitmap> fromPng(std::span<const uint8_t> bytes);
  // The module's "PNG" resource of that name; null when there is none.
  static std::shared_ptr<const Bitmap> fromResource(std::string_view name);

  int width() const { return width_; }
  int height() const { return height_; }
  cairo_surface_t* surface() const { return surface_; }

 private:
  Bitmap(cairo_surface_t* surface, int width, int height);
  cairo_surface_t* surface_;
  int width_;
  int height_;
};

using BitmapRef = std::shared_ptr<const Bitmap>;

}  // namespace vemo::gui
