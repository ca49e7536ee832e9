/*
 * Decodes PNG bytes into a cairo ARGB32 image surface owned by a Bitmap, and keeps a process-wide
 * cache by resource name. fromResource checks the cache under a mutex and falls back to fromPng on
 * the named resource, so each found resource is decoded once and then shared.
 */
#include "platform/gui/bitmap.h"

#include <cairo.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/gui/png_codec.h"
#include "platform/resources/resources.h"

namespace vemo::gui {

Bitmap::Bitmap(cairo_surface_t* surface, int width, int height)
    : surface_(surface), width_(width), height_(height) {}

// The Bitmap holds the single reference the surface was created with.
Bitmap::~Bitmap() { cairo_surface_destroy(surface_); }

std::shared_ptr<const Bitmap> Bitmap::fromPng(std::span<const uint8_t> bytes) {
  DecodedPng png;
  if (!decodePng(bytes, png)) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, png.width, png.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo requires a flush before its image data is written directly, and the mark_dirty
  // afterwards.
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < png.height; ++y) {
    // Rows are copied one at a time because cairo's stride may be wider than width·4 bytes, while
    // the decoded pixels are packed width to a row.
    std::memcpy(data + static_cast<size_t>(y) * stride,
                &png.pixels[static_cast<size_t>(y) * png.width],
                static_cast<size_t>(png.width) * 4);
  }
  cairo_surface_mark_dirty(surface);
  return std::shared_ptr<const Bitmap>(new Bitmap(surface, png.width, png.height));
}

std::shared_ptr<const Bitmap> Bitmap::fromResource(std::string_view name) {
  // Decoded once per loaded library; the cache dies with the library.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Bitmap>, std::less<>> cache;
  std::lock_guard lock(mutex);
  if (auto found = cache.find(name); found != cache.end()) return found->second;
  auto bitmap = fromPng(resources::findResource("PNG", name));
  // Failures are not cached, so a missing name is looked up again on every call.
  if (bitmap) cache.emplace(std::string(name), bitmap);
  return bitmap;
}

}  // namespace vemo::gui
