// Drawing into an image with cairo: bitmaps (whole or a section, with
// alpha), filled and stroked shapes, lines and text. Every operation is
// clipped to the current clip rectangle.
#pragma once

#include <span>
#include <string_view>

#include "platform/gui/bitmap.h"
#include "platform/gui/geometry.h"
#include "platform/gui/image.h"

typedef struct _cairo cairo_t;

namespace vemo::gui {

enum class Align { Left, Centre, Right };

struct Font {
  const char* family = "Arial";
  double size = 9.0;  // pixels
  bool bold = false;
};

class DrawContext {
 public:
  explicit DrawContext(Image& target);
  ~DrawContext();
  DrawContext(const DrawContext&) = delete;
  DrawContext& operator=(const DrawContext&) = delete;

  cairo_t* cairo() const { return cr_; }

  // Limits drawing to rect (within the previous clip) until the matching pop.
  void pushClip(const Rect& rect);
  void popClip();

  // Draws the section of bitmap starting at source, the size of dest, at dest.
  void drawBitmap(const Bitmap& bitmap, const Rect& dest, Point source = {});
  void fillRect(const Rect& rect, Colour colour);
  void strokeRect(const Rect& rect, Colour colour, double width = 1.0);
  void drawLine(Point from, Point to, Colour colour, double width = 1.0);
  // Lines through the points in order, stroked as one path.
  void drawPolyline(std::span<const Point> points, Colour colour, double width = 1.0);
  // Text on one line, aligned horizontally and centred vertically in rect,
  // clipped to it.
  void drawText(std::string_view text, const Rect& rect, const Font& font, Colour colour,
                Align align = Align::Centre);
  // Width in pixels of text in font.
  double textWidth(std::string_view text, const Font& font);

 private:
  void setColour(Colour colour);
  void setFont(const Font& font);
  cairo_t* cr_;
};

}  // namespace vemo::gui
