/*
 * Draws into one Image through a cairo context: clips, colours, fonts, bitmaps, rectangles, lines
 * and text. Calls that clip save and restore cairo's state around themselves, while pushClip and
 * popClip must be paired by the caller.
 */
#include "platform/gui/draw_context.h"

#include <cairo.h>

#include <string>

#include "platform/gui/font.h"

namespace vemo::gui {

DrawContext::DrawContext(Image& target) : cr_(cairo_create(target.surface())) {}

DrawContext::~DrawContext() { cairo_destroy(cr_); }

void DrawContext::pushClip(const Rect& rect) {
  // The save lets popClip's restore undo this clip and anything set since, such as colour or font.
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
  cairo_clip(cr_);
}

void DrawContext::popClip() { cairo_restore(cr_); }

void DrawContext::setColour(Colour c) {
  cairo_set_source_rgba(cr_, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void DrawContext::setFont(const Font& font) {
  cairo_set_font_face(cr_, fontFace(font.family, font.bold));
  cairo_set_font_size(cr_, font.size);
  cairo_set_font_options(cr_, fontOptions());
}

void DrawContext::drawBitmap(const Bitmap& bitmap, const Rect& dest, Point source) {
  if (dest.empty()) return;
  cairo_save(cr_);
  cairo_rectangle(cr_, dest.left, dest.top, dest.width(), dest.height());
  cairo_clip(cr_);
  // Putting the surface's origin at dest minus source lands bitmap pixel source on dest's top
  // left, and the clip shows only dest's area.
  cairo_set_source_surface(cr_, bitmap.surface(), dest.left - source.x, dest.top - source.y);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void DrawContext::fillRect(const Rect& rect, Colour colour) {
  setColour(colour);
  cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
  cairo_fill(cr_);
}

void DrawContext::strokeRect(const Rect& rect, Colour colour, double width) {
  setColour(colour);
  cairo_set_line_width(cr_, width);
  // Cairo strokes centre on the path, so it is inset by half the width: a 2-wide stroke of a 10×10
  // rect traces an 8×8 square from (1, 1), staying inside rect.
  const double inset = width / 2;
  cairo_rectangle(cr_, rect.left + inset, rect.top + inset, rect.width() - width,
                  rect.height() - width);
  cairo_stroke(cr_);
}

void DrawContext::drawLine(Point from, Point to, Colour colour, double width) {
  setColour(colour);
  cairo_set_line_width(cr_, width);
  // The half-pixel offset centres a one-wide line on a pixel row or column instead of spreading it
  // over two.
  cairo_move_to(cr_, from.x + 0.5, from.y + 0.5);
  cairo_line_to(cr_, to.x + 0.5, to.y + 0.5);
  cairo_stroke(cr_);
}

void DrawContext::drawPolyline(std::span<const Point> points, Colour colour, double width) {
  if (points.size() < 2) return;
  setColour(colour);
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, points[0].x + 0.5, points[0].y + 0.5);
  for (size_t i = 1; i < points.size(); ++i)
    cairo_line_to(cr_, points[i].x + 0.5, points[i].y + 0.5);
  cairo_stroke(cr_);
}

double DrawContext::textWidth(std::string_view text, const Font& font) {
  const std::string terminated(text);
  setFont(font);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, terminated.c_str(), &extents);
  return extents.x_advance;
}

void DrawContext::drawText(std::string_view text, const Rect& rect, const Font& font, Colour colour,
                           Align align) {
  if (text.empty() || rect.empty()) return;
  const std::string terminated(text);
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
  cairo_clip(cr_);
  setFont(font);
  cairo_font_extents_t fontExtents;
  cairo_font_extents(cr_, &fontExtents);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, terminated.c_str(), &extents);
  double x = rect.left;
  if (align == Align::Centre) x = rect.left + (rect.width() - extents.x_advance) / 2.0;
  if (align == Align::Right) x = rect.right - extents.x_advance;
  // Centres the font's ascent-descent box: with height 20, ascent 10 and descent 3, the baseline
  // is top + 13.5.
  const double y = rect.top + (rect.height() + fontExtents.ascent - fontExtents.descent) / 2.0;
  setColour(colour);
  // Adding 0.5 and truncating rounds the start to whole pixels for positive coordinates.
  cairo_move_to(cr_, static_cast<int>(x + 0.5), static_cast<int>(y + 0.5));
  cairo_show_text(cr_, terminated.c_str());
  cairo_restore(cr_);
}

}  // namespace vemo::gui
