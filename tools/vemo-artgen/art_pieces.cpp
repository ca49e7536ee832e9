/*
 * Draws the editor artwork into new images with cairo. Each public function makes a Canvas, which
 * owns an image and a cairo context on its surface, paints the shapes, then calls take to flush
 * the surface and hand the image over. Captions are drawn after take through a gui::DrawContext on
 * the taken image, so they land on top of the finished shapes. Pieces with several states put them
 * one below another in one image, or side by side for knob frames and icon columns.
 */
#include "tools/vemo-artgen/art_pieces.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/gui/draw_context.h"
#include "platform/gui/font.h"

namespace vemo::artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The suite's look: a dark panel, light grey print, one accent per effect.
const gui::Colour kPanel{30, 32, 36, 255};
const gui::Colour kPanelLight{44, 47, 53, 255};
const gui::Colour kFrameLine{70, 74, 82, 255};
const gui::Colour kPrint{200, 202, 206, 255};
const gui::Colour kDim{110, 114, 120, 255};

// Sets the cairo source from an 8-bit colour; alpha scales the colour's own alpha, e.g. 255 with
// alpha 0.85 gives 0.85.
void rgba(cairo_t* cr, gui::Colour c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0,
                        c.alpha / 255.0 * alpha);
}

// Blends each channel from a (t = 0) to b (t = 1) and rounds; the bytes are promoted to int, so
// blending towards a darker channel works too. Example: 44 towards 200 at 0.55 gives 44 + 156 ×
// 0.55 = 129.8, rounded to 130.
gui::Colour mix(gui::Colour a, gui::Colour b, double t) {
  auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.red, b.red), m(a.green, b.green), m(a.blue, b.blue), m(a.alpha, b.alpha)};
}

// Adds a closed path of four quarter arcs of radius r, clockwise from the top-right corner, with
// cairo drawing the straight edges between them; new_sub_path keeps the first arc from joining any
// current point.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Owns the image and a cairo context on its surface; after take the image pointer is empty and the
// caller owns the image, while the destructor still destroys cr.
struct Canvas {
  ImagePtr image;
  cairo_t* cr;
  Canvas(int w, int h)
      : image(std::make_unique<gui::Image>(w, h)), cr(cairo_create(image->surface())) {
    // Grey antialiasing uses single-channel coverage, with no coloured sub-pixel fringes.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  }
  ~Canvas() { cairo_destroy(cr); }
  ImagePtr take() {
    cairo_surface_flush(image->surface());
    return std::move(image);
  }
};

// Draws one caption into rect through a fresh DrawContext on the image, in Arial of the given size
// and weight.
void text(gui::Image& image, const char* caption, const gui::Rect& rect, double size,
          gui::Colour colour, bool bold, gui::Align align = gui::Align::Centre) {
  gui::DrawContext context(image);
  context.drawText(caption, rect, {"Arial", size, bold}, colour, align);
}

// One knob frame at angle (radians from straight up, clockwise).
void knobFrame(cairo_t* cr, double cx, double cy, double size, double fraction,
               gui::Colour accent) {
  // The track and value arcs lie 1 pixel inside outer and the body 5 pixels inside it.
  const double outer = size / 2 - 1.5;
  const double start = kPi * 0.75;  // 135° left of up, clockwise to 135° right
  const double sweep = kPi * 1.5;
  // In cairo's y-down space angles run clockwise from the positive x axis, so -π/2 is straight up.
  // Example: fraction 0.5 gives a1 = -1.25π + 0.75π = -π/2, the pointer straight up.
  const double a0 = -kPi / 2 - start;
  const double a1 = a0 + sweep * fraction;
  // Track and value arc.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.5);
  rgba(cr, kFrameLine);
  cairo_arc(cr, cx, cy, outer - 1, a0, a0 + sweep);
  cairo_stroke(cr);
  if (fraction > 0.0) {
    rgba(cr, accent);
    cairo_arc(cr, cx, cy, outer - 1, a0, a1);
    cairo_stroke(cr);
  }
  // Body with a soft top light.
  const double body = outer - 5;
  cairo_pattern_t* shade = cairo_pattern_create_linear(cx, cy - body, cx, cy + body);
  cairo_pattern_add_color_stop_rgb(shade, 0, 0.36, 0.37, 0.40);
  cairo_pattern_add_color_stop_rgb(shade, 1, 0.13, 0.14, 0.16);
  cairo_arc(cr, cx, cy, body, 0, 2 * kPi);
  cairo_set_source(cr, shade);
  // fill_preserve keeps the circle as the path, so the dark outline is stroked on the same circle.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shade);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_stroke(cr);
  // Pointer.
  cairo_set_line_width(cr, 2.0);
  cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
  // The pointer runs at angle a1 from a quarter of the body radius out to 1.5 pixels inside its
  // edge.
  cairo_move_to(cr, cx + std::cos(a1) * body * 0.25, cy + std::sin(a1) * body * 0.25);
  cairo_line_to(cr, cx + std::cos(a1) * (body - 1.5), cy + std::sin(a1) * (body - 1.5));
  cairo_stroke(cr);
}

// The half-pixel offsets put the 1-pixel outline on pixel centres. When on, the face lies 55% of
// the way from kPanelLight to the accent and the outline takes the accent.
void buttonFace(cairo_t* cr, double x, double y, double w, double h, bool on, gui::Colour accent) {
  roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3);
  rgba(cr, on ? mix(kPanelLight, accent, 0.55) : kPanelLight);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1.0);
  rgba(cr, on ? accent : kFrameLine);
  cairo_stroke(cr);
}

}  // namespace

ImagePtr knobStrip(int size, gui::Colour accent) {
  // Frames go left to right with fractions 0/63 to 63/63, so the first and last frames show the
  // two ends of the sweep.
  constexpr int kFrames = 64;
  Canvas canvas(size * kFrames, size);
  for (int i = 0; i < kFrames; ++i) {
    knobFrame(canvas.cr, i * size + size / 2.0, size / 2.0, size, i / double(kFrames - 1), accent);
  }
  return canvas.take();
}

ImagePtr meter(int width, int height) {
  Canvas canvas(width, height * 2);
  cairo_t* cr = canvas.cr;
  for (int half = 0; half < 2; ++half) {
    const double top = half * height;
    cairo_rectangle(cr, 0, top, width, height);
    cairo_set_source_rgb(cr, 0.07, 0.08, 0.09);
    cairo_fill(cr);
    // Segments of 3 pixels with a 1-pixel gap, green to yellow to red.
    for (int y = 1; y + 3 <= height; y += 4) {
      // f is the segment centre's height as a fraction; with height 20, y = 1 gives f = 1 - 2.5 /
      // 20 = 0.875 (red), y = 5 gives 0.675 (yellow) and y = 9 gives 0.475 (green).
      const double f = 1.0 - (y + 1.5) / height;  // 0 bottom .. 1 top
      double r = 0.25, g = 0.85, b = 0.35;
      if (f > 0.75) {
        r = 0.95, g = 0.25, b = 0.2;
      } else if (f > 0.5) {
        r = 0.95, g = 0.8, b = 0.2;
      }
      // The unlit top half uses the same colours at 22% brightness.
      const double k = half == 0 ? 0.22 : 1.0;
      cairo_set_source_rgb(cr, r * k, g * k, b * k);
      cairo_rectangle(cr, 1, top + y, width - 2, 3);
      cairo_fill(cr);
    }
  }
  // The cap: the lit half's first rows are a bright line.
  cairo_set_source_rgb(cr, 1, 1, 1);
  // Rows height and height + 1 lie at the top of the lower half, so the white covers its
  // background row and the first row of its top segment.
  cairo_rectangle(cr, 1, height, width - 2, 2);
  cairo_fill(cr);
  return canvas.take();
}

ImagePtr gainMeter(int width, int barHeight, int meterWidth, gui::Colour accent) {
  Canvas canvas(width, barHeight * 4);
  cairo_t* cr = canvas.cr;
  const int barBottom = barHeight - 9;  // the scale's print below the segments
  // Rows 0 and 1 are lit, rows 2 and 3 unlit.
  for (int row = 0; row < 4; ++row) {
    const bool lit = row < 2;
    const double top = row * barHeight;
    cairo_rectangle(cr, 0, top, width, barHeight);
    cairo_set_source_rgb(cr, 0.07, 0.08, 0.09);
    cairo_fill(cr);
    for (int x = 1; x < width; x += 6) {
      // Deep reduction (left) in the accent, light reduction (right) in amber.
      const double f = std::clamp((meterWidth - x) / 80.0, 0.0, 1.0);
      const gui::Colour c = mix({240, 200, 60, 255}, accent, f);
      // Unlit segments are the same colour blended 22% over a near-black.
      rgba(cr, lit ? c : mix({18, 20, 23, 255}, c, 0.22));
      // Segments are 5 pixels wide on the 6-pixel pitch, from 2 pixels below the row's top down to
      // barBottom.
      cairo_rectangle(cr, x, top + 2, 5, barBottom - 2);
      cairo_fill(cr);
    }
  }
  ImagePtr image = canvas.take();
  for (int row = 0; row < 4; ++row) {
    const bool lit = row < 2;
    const int top = row * barHeight;
    const gui::Colour print = lit ? kPrint : kDim;
    // One dB of reduction is 6 pixels: r dB at meterWidth + 5 - 6 r.
    for (int r = 20; r >= 0; r -= 5) {
      // Example: meterWidth 126 puts -20 at 126 + 5 - 120 = 11 and -5 at 101; 0 would fall at 131,
      // so it is clamped to 125, the bar's last pixel.
      const int x = std::min(meterWidth + 5 - 6 * r, meterWidth - 1);
      const char* label = r == 20 ? "-20" : r == 15 ? "-15" : r == 10 ? "-10" : r == 5 ? "-5" : "0";
      const gui::Align align = r == 0 ? gui::Align::Right : gui::Align::Centre;
      // The 0 label is right-aligned in a box ending at x + 1, so it ends at the bar's end instead
      // of being centred past it; the others are centred in 20-pixel boxes on their marks.
      const gui::Rect box = r == 0 ? gui::Rect{x - 20, top + barBottom, x + 1, top + barHeight}
                                   : gui::Rect{x - 10, top + barBottom, x + 10, top + barHeight};
      text(*image, label, box, 7.0, print, false, align);
    }
    // Only unlit rows carry the channel letter, L in row 2 and R in row 3, at the bar's left end.
    if (!lit)
      text(*image, row == 2 ? "L" : "R", {1, top + 2, 12, top + barBottom}, 8.0, kPrint, true);
  }
  return image;
}

ImagePtr light(int width, int height, gui::Colour lit) {
  Canvas canvas(width, height * 2);
  cairo_t* cr = canvas.cr;
  for (int state = 0; state < 2; ++state) {
    const double cx = width / 2.0;
    const double cy = state * height + height / 2.0;
    // r leaves 2 pixels of margin to the smaller side; the glow reaches r + 2, that side's edge.
    const double r = std::min(width, height) / 2.0 - 2;
    if (state == 1) {
      // Only the on state gets a radial glow, from 60% opacity at the centre to clear at r + 2.
      cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r + 2);
      cairo_pattern_add_color_stop_rgba(glow, 0, lit.red / 255.0, lit.green / 255.0,
                                        lit.blue / 255.0, 0.6);
      cairo_pattern_add_color_stop_rgba(glow, 1, lit.red / 255.0, lit.green / 255.0,
                                        lit.blue / 255.0, 0);
      cairo_set_source(cr, glow);
      cairo_paint(cr);
      cairo_pattern_destroy(glow);
    }
    cairo_arc(cr, cx, cy, r - 1, 0, 2 * kPi);
    // On, the lens is the colour lifted 30% towards white; off, it is the panel tinted 20% with
    // the colour.
    rgba(cr, state == 1 ? mix(lit, {255, 255, 255, 255}, 0.3) : mix(kPanel, lit, 0.2));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    cairo_stroke(cr);
  }
  return canvas.take();
}

ImagePtr captionButton(int width, int height, const char* caption, gui::Colour accent) {
  Canvas canvas(width, height * 2);
  for (int state = 0; state < 2; ++state)
    buttonFace(canvas.cr, 0, state * height, width, height, state == 1, accent);
  ImagePtr image = canvas.take();
  // The off caption is dim and the on caption white, each centred in its own half.
  text(*image, caption, {0, 0, width, height}, 8.0, kDim, true);
  text(*image, caption, {0, height, width, 2 * height}, 8.0, {255, 255, 255, 255}, true);
  return image;
}

ImagePtr stackedCaptions(int width, int height, const std::vector<std::string>& captions,
                         gui::Colour accent) {
  const int count = static_cast<int>(captions.size());
  Canvas canvas(width, height * count);
  for (int i = 0; i < count; ++i)
    buttonFace(canvas.cr, 0, i * height, width, height, false, accent);
  ImagePtr image = canvas.take();
  for (int i = 0; i < count; ++i) {
    text(*image, captions[i].c_str(), {0, i * height, width, (i + 1) * height}, 8.5,
         mix(accent, {255, 255, 255, 255}, 0.5), true);
  }
  return image;
}

ImagePtr selectorIcons(int width, int rowHeight, IconSet icons, gui::Colour accent) {
  // FilterTypes has 3 rows and any other set 5.
  const int rows = icons == IconSet::FilterTypes ? 3 : 5;
  Canvas canvas(width * 2, rowHeight * rows);
  cairo_t* cr = canvas.cr;
  for (int column = 0; column < 2; ++column) {
    const bool selected = column == 1;
    for (int row = 0; row < rows; ++row) {
      const double x = column * width;
      const double y = row * rowHeight;
      buttonFace(cr, x, y, width, rowHeight, selected, accent);
      // save and clip keep the icon inside its face less 2 pixels; restore drops the clip and line
      // settings before the next cell.
      cairo_save(cr);
      cairo_rectangle(cr, x + 2, y + 2, width - 4, rowHeight - 4);
      cairo_clip(cr);
      cairo_set_line_width(cr, 1.3);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      rgba(cr, selected ? gui::Colour{255, 255, 255, 255} : kDim);
      // l, r, t and b are the face inset by 4 pixels, and m is the vertical middle.
      const double l = x + 4, r = x + width - 4, t = y + 4, b = y + rowHeight - 4, m = (t + b) / 2;
      if (icons == IconSet::FilterTypes) {
        // Low-pass, band-pass, high-pass response curves.
        if (row == 0) {
          cairo_move_to(cr, l, m - 1);
          cairo_line_to(cr, l + 9, m - 1);
          cairo_curve_to(cr, l + 12, m - 4, l + 13, m - 2, r - 2, b);
        } else if (row == 1) {
          cairo_move_to(cr, l, b);
          cairo_curve_to(cr, l + 6, b, l + 6, t, (l + r) / 2, t);
          cairo_curve_to(cr, r - 6, t, r - 6, b, r, b);
        } else {
          cairo_move_to(cr, l + 2, b);
          cairo_curve_to(cr, l + 3, m - 2, l + 4, m - 4, l + 7, m - 1);
          cairo_line_to(cr, r, m - 1);
        }
      } else {
        // Sine, square, saw down, saw up, sample and hold.
        if (row == 0) {
          // The sine is 16 straight segments over one period, rising first because y grows
          // downward.
          for (int i = 0; i <= 16; ++i) {
            const double px = l + (r - l) * i / 16.0;
            const double py = m - std::sin(2 * kPi * i / 16.0) * (b - t) / 2;
            if (i == 0)
              cairo_move_to(cr, px, py);
            else
              cairo_line_to(cr, px, py);
          }
        } else if (row == 1) {
          cairo_move_to(cr, l, b);
          cairo_line_to(cr, l, t);
          cairo_line_to(cr, (l + r) / 2, t);
          cairo_line_to(cr, (l + r) / 2, b);
          cairo_line_to(cr, r, b);
          cairo_line_to(cr, r, t);
        } else if (row == 2) {
          cairo_move_to(cr, l, t);
          cairo_line_to(cr, (l + r) / 2, b);
          cairo_line_to(cr, (l + r) / 2, t);
          cairo_line_to(cr, r, b);
        } else if (row == 3) {
          cairo_move_to(cr, l, b);
          cairo_line_to(cr, (l + r) / 2, t);
          cairo_line_to(cr, (l + r) / 2, b);
          cairo_line_to(cr, r, t);
        } else {
          // Four flat steps at fixed fractions of the height, joined by vertical jumps.
          const double levels[] = {0.3, 0.9, 0.1, 0.6};
          for (int i = 0; i < 4; ++i) {
            const double px0 = l + (r - l) * i / 4.0, px1 = l + (r - l) * (i + 1) / 4.0;
            const double py = b - (b - t) * levels[i];
            if (i == 0)
              cairo_move_to(cr, px0, py);
            else
              cairo_line_to(cr, px0, py);
            cairo_line_to(cr, px1, py);
          }
        }
      }
      cairo_stroke(cr);
      cairo_restore(cr);
    }
  }
  return canvas.take();
}

ImagePtr logo(int width, int height, gui::Colour accent) {
  Canvas canvas(width, height * 2);
  cairo_t* cr = canvas.cr;
  for (int state = 0; state < 2; ++state) {
    const double y = state * height;
    // A small mark: a rising triangle in the accent colour.
    cairo_move_to(cr, 1, y + height - 2);
    cairo_line_to(cr, height / 2.0 + 1, y + 2);
    cairo_line_to(cr, height + 1, y + height - 2);
    cairo_close_path(cr);
    // The pressed state is the accent lifted 40% towards white.
    rgba(cr, state == 1 ? mix(accent, {255, 255, 255, 255}, 0.4) : accent);
    cairo_fill(cr);
  }
  ImagePtr image = canvas.take();
  const gui::Rect first{height + 5, 0, width, height};
  text(*image, "VEMO", first, 12.0, {236, 236, 236, 255}, true, gui::Align::Left);
  text(*image, "VEMO", first.offset(0, height), 12.0, {255, 255, 255, 255}, true, gui::Align::Left);
  // The second word appears only on images at least 100 pixels wide, starting 41 pixels after the
  // first word's box.
  if (width >= 100) {
    const gui::Rect studio{height + 46, 0, width, height};
    text(*image, "studio", studio, 10.0, kDim, false, gui::Align::Left);
    text(*image, "studio", studio.offset(0, height), 10.0, accent, false, gui::Align::Left);
  }
  return image;
}

ImagePtr background(const effects::editor::EditorLayout& layout) {
  Canvas canvas(layout.width, layout.height);
  cairo_t* cr = canvas.cr;
  // A vertical gradient over the full height, lighter at the top.
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, layout.height);
  cairo_pattern_add_color_stop_rgb(shade, 0, 0.16, 0.17, 0.19);
  cairo_pattern_add_color_stop_rgb(shade, 1, 0.09, 0.10, 0.11);
  cairo_set_source(cr, shade);
  cairo_paint(cr);
  cairo_pattern_destroy(shade);
  // Accent line under the title bar.
  rgba(cr, layout.accent);
  cairo_rectangle(cr, 0, 0, layout.width, 2);
  cairo_fill(cr);
  for (const auto& section : layout.sections) {
    const gui::Rect& r = section.rect;
    // Each section gets a rounded panel at 85% opacity over the gradient, a 1-pixel frame, and
    // then a title line.
    roundedRect(cr, r.left + 0.5, r.top + 0.5, r.width() - 1, r.height() - 1, 4);
    rgba(cr, kPanel, 0.85);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    rgba(cr, kFrameLine);
    cairo_stroke(cr);
    // Title strip.
    cairo_move_to(cr, r.left + 6, r.top + 14.5);
    cairo_line_to(cr, r.right - 6, r.top + 14.5);
    rgba(cr, layout.accent, 0.5);
    cairo_stroke(cr);
  }
  ImagePtr image = canvas.take();
  for (const auto& section : layout.sections) {
    const gui::Rect& r = section.rect;
    // Section titles sit in the 12 pixels from top + 2 to top + 14, just above the title line.
    text(*image, section.title, {r.left, r.top + 2, r.right, r.top + 14}, 9.0, kPrint, true);
  }
  // The editor title is right-aligned in the right half, 10 pixels from the edge, in the accent
  // colour.
  text(*image, layout.title, {layout.width / 2, 4, layout.width - 10, 24}, 13.0, layout.accent,
       true, gui::Align::Right);
  return image;
}

}  // namespace vemo::artgen
