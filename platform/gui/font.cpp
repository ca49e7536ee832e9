/*
 * Resolves a requested family and weight to a cairo font face through fontconfig, keeping one
 * cached entry per family and boldness for the life of the process. fontFace and fontMatch both go
 * through lookUp, so only the first call for a key queries fontconfig and later calls for that key
 * return the stored entry under a mutex. The match records the family and file fontconfig chose
 * and whether that family is the one asked for or a listed twin. When fontconfig gives no usable
 * face, a cairo toy sans-serif face stands in and the match is not accepted.
 */
#include "platform/gui/font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <utility>

namespace vemo::gui {
namespace {

// Families a request is satisfied by: the name itself or its metric twin.
bool isAcceptedFamily(const std::string& requested, const std::string& found) {
  // The twin table is one-way: only the left-hand name as the request accepts the right-hand name
  // as the result.
  if (requested == found) return true;
  static const std::pair<const char*, const char*> kTwins[] = {
      {"Arial", "Liberation Sans"},
      {"Helvetica", "Liberation Sans"},
      {"Courier New", "Liberation Mono"},
      {"Times New Roman", "Liberation Serif"}};
  for (const auto& [name, twin] : kTwins) {
    if (requested == name && found == twin) return true;
  }
  return false;
}

// A null face marks an entry that has not been resolved yet.
struct Entry {
  cairo_font_face_t* face = nullptr;
  FontMatch match;
};

Entry& lookUp(const char* family, bool bold) {
  static std::mutex mutex;
  // Entries are never erased, and std::map keeps references stable, so the reference returned
  // stays valid after the lock is released.
  static std::map<std::pair<std::string, bool>, Entry> faces;
  std::lock_guard lock(mutex);
  // operator[] inserts a default entry on the first request for a key, and its null face sends it
  // through resolution below.
  Entry& entry = faces[{family, bold}];
  if (entry.face != nullptr) return entry;
  entry.match.requested = family;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Config substitution and then default substitution fill in the pattern, as fontconfig requires
  // before FcFontMatch.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* matched = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (matched != nullptr) {
    FcChar8* text = nullptr;
    // The strings belong to matched, so they are copied into std::string before matched is
    // destroyed.
    if (FcPatternGetString(matched, FC_FAMILY, 0, &text) == FcResultMatch) {
      entry.match.family = reinterpret_cast<const char*>(text);
    }
    if (FcPatternGetString(matched, FC_FILE, 0, &text) == FcResultMatch) {
      entry.match.file = reinterpret_cast<const char*>(text);
    }
    entry.match.accepted = isAcceptedFamily(entry.match.requested, entry.match.family);
    entry.face = cairo_ft_font_face_create_for_pattern(matched);
    FcPatternDestroy(matched);  // the face holds its own reference
  }
  // Covers both a failed match and a face that cairo created in an error state.
  if (entry.face == nullptr || cairo_font_face_status(entry.face) != CAIRO_STATUS_SUCCESS) {
    entry.face =
        cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                   bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    entry.match.accepted = false;
  }
  return entry;
}

}  // namespace

cairo_font_face_t* fontFace(const char* family, bool bold) { return lookUp(family, bold).face; }

FontMatch fontMatch(const char* family, bool bold) { return lookUp(family, bold).match; }

const cairo_font_options_t* fontOptions() {
  // Built once by the static initialiser on the first call and never destroyed, so every caller
  // shares the same options object.
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    return o;
  }();
  return options;
}

}  // namespace vemo::gui
