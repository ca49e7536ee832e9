// Fonts of the kit. The editors ask for "Arial"; on Linux that is Liberation
// Sans (metric-compatible), found through fontconfig. fontconfig substitutes
// silently, so the face found is checked against the one asked for.
#pragma once

#include <string>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_font_options cairo_font_options_t;

namespace vemo::gui {

struct FontMatch {
  std::string requested;  // "Arial"
  std::string family;     // the family fontconfig found
  std::string file;       // its file
  bool accepted = false;  // the family is the one asked for or its metric twin
};

// The face for a family ("Arial", bold or not); created once per library and
// kept (fontconfig is never shut down). Never null: without fontconfig's
// answer cairo's own sans face is used and the match is not accepted.
cairo_font_face_t* fontFace(const char* family, bool bold = false);
FontMatch fontMatch(const char* family, bool bold = false);

// Fixed options: grey antialiasing, no hinting, so text looks the same on
// every desktop.
const cairo_font_options_t* fontOptions();

}  // namespace vemo::gui
