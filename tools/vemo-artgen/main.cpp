// vemo-artgen: draws every bitmap of the effect editors from code, at the
// names and sizes the editors use, from their layout tables.
//
//   vemo-artgen --effect NAME OUTDIR      the bitmaps of one editor
//   vemo-artgen --contact-sheet OUT.png   all art on one sheet, for review
//   vemo-artgen --list NAME               the file names of one editor
//   vemo-artgen --review-sheet OUT.png CAPTION=PICTURE.png...
//                                         screenshots on one sheet, captioned
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effects/chorus/chorus_editor_layout.h"
#include "effects/compressor/compressor_editor_layout.h"
#include "effects/delay/delay_editor_layout.h"
#include "effects/filter/filter_editor_layout.h"
#include "effects/flanger/flanger_editor_layout.h"
#include "effects/limiter/limiter_editor_layout.h"
#include "effects/limiter/limiter_gain_meter.h"
#include "effects/overdrive/overdrive_editor_layout.h"
#include "effects/reverb/reverb_editor_layout.h"
#include "platform/gui/draw_context.h"
#include "platform/gui/font.h"
#include "platform/gui/png_codec.h"
#include "tools/vemo-artgen/art_pieces.h"

namespace {

using namespace vemo;
using effects::editor::ControlKind;
using effects::editor::ControlPlacement;
using effects::editor::EditorLayout;

// Every editor whose art is drawn here.
const EditorLayout* const kEditors[] = {
    &effects::filter::kEditorLayout,     &effects::overdrive::kEditorLayout,
    &effects::compressor::kEditorLayout, &effects::limiter::kEditorLayout,
    &effects::reverb::kEditorLayout,     &effects::delay::kEditorLayout,
    &effects::flanger::kEditorLayout,    &effects::chorus::kEditorLayout,
};

// Captions of two-state buttons, by bitmap name.
const std::map<std::string, const char*> kCaptions = {
    {"Lfo.png", "LFO"},         {"foSync.png", "SYNC"},     {"SwitchMono.png", "MONO"},
    {"SwitchStep.png", "STEP"}, {"SwitchPing.png", "PING"}, {"SwitchOnOff.png", "ON"},
};

// Every Led placement is drawn in this colour, whatever its editor's accent.
const gui::Colour kLightGreen{70, 230, 90, 255};

// A placement's own bitmap name takes precedence. A knob without one falls back to "Knob.png", so
// all such knobs share one strip. Any other kind without a name gets an empty string, which
// drawEditor skips.
std::string bitmapName(const ControlPlacement& placement) {
  if (placement.bitmap != nullptr) return placement.bitmap;
  return placement.kind == ControlKind::Knob ? "Knob.png" : "";
}

// Chooses an art piece by control kind and sizes it from the placement's rectangle. It returns
// null when there is nothing to draw, and drawEditor then produces no file for that name.
artgen::ImagePtr draw(const EditorLayout& layout, const ControlPlacement& placement,
                      const std::string& name) {
  const int w = placement.rect.width();
  const int h = placement.rect.height();
  switch (placement.kind) {
    case ControlKind::Knob:
      // The knob strip is given only the width; its height is left to knobStrip.
      return artgen::knobStrip(w, layout.accent);
    case ControlKind::Meter:
      return artgen::meter(w, h);
    case ControlKind::Led:
      return artgen::light(w, h, kLightGreen);
    case ControlKind::LogoLink:
      return artgen::logo(w, h, layout.accent);
    case ControlKind::SwitchMenu:
      return artgen::stackedCaptions(
          w, h, std::vector<std::string>(placement.entries.begin(), placement.entries.end()),
          layout.accent);
    case ControlKind::Selector:
      // The height passed is that of one position: for example, a 120 px tall selector with 6
      // positions gives 20 px per icon. std::max keeps a placement with 0 positions from dividing
      // by zero. Only a bitmap named "LfoWaves.png" gets the LFO wave icons; every other selector
      // gets the filter-type icons.
      return artgen::selectorIcons(
          w, h / std::max(1, placement.positions),
          name == "LfoWaves.png" ? artgen::IconSet::LfoWaves : artgen::IconSet::FilterTypes,
          layout.accent);
    // Only the limiter's "Vu.png" is drawn. Its size comes from CVemoVuLimiter's constants
    // together with the placement's width. Every other Own control returns null and gets no
    // bitmap.
    case ControlKind::Own:
      // The bitmaps of the effects' own controls, by editor.
      if (std::string_view(layout.artName) == "limiter" && name == "Vu.png") {
        using effects::limiter::CVemoVuLimiter;
        return artgen::gainMeter(CVemoVuLimiter::kBitmapWidth, CVemoVuLimiter::kBarHeight, w,
                                 layout.accent);
      }
      return nullptr;
    // The caption comes from kCaptions by bitmap name. Otherwise it is the name up to its first
    // dot, upper-cased, so "Bypass.png" gives "BYPASS"; a name without a dot is used whole. The
    // fallback string lives until the call returns, which keeps its c_str pointer valid.
    case ControlKind::Switch: {
      auto caption = kCaptions.find(name);
      std::string fallback = name.substr(0, name.find('.'));
      std::transform(fallback.begin(), fallback.end(), fallback.begin(), ::toupper);
      return artgen::captionButton(
          w, h, caption != kCaptions.end() ? caption->second : fallback.c_str(), layout.accent);
    }
  }
  // Reached only for a kind value that matches no case above; such a control gets no bitmap.
  return nullptr;
}

// The editor's bitmaps by file name, "back.png" first.
std::vector<std::pair<std::string, artgen::ImagePtr>> drawEditor(const EditorLayout& layout) {
  std::vector<std::pair<std::string, artgen::ImagePtr>> art;
  // The background is added before any control, so it always comes first, and its name is already
  // taken when the duplicate check runs.
  art.emplace_back("back.png", artgen::background(layout));
  for (const ControlPlacement& placement : layout.controls) {
    const std::string name = bitmapName(placement);
    if (name.empty()) continue;
    // The first placement with a given bitmap name decides that bitmap's size and art; later
    // placements sharing the name reuse it.
    if (std::any_of(art.begin(), art.end(), [&](const auto& a) { return a.first == name; }))
      continue;
    // Null images are dropped, so the list of names matches exactly the files that get drawn.
    if (artgen::ImagePtr image = draw(layout, placement, name))
      art.emplace_back(name, std::move(image));
  }
  return art;
}

// The name must match an editor's artName exactly. Null means unknown, which main turns into the
// usage message.
const EditorLayout* findEditor(std::string_view name) {
  for (const EditorLayout* layout : kEditors) {
    if (name == layout->artName) return layout;
  }
  return nullptr;
}

// Folder creation errors are ignored here and surface as the first failed write. The function
// stops at that bitmap and returns 1; files written before it stay.
int writeEditor(const EditorLayout& layout, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const auto& [name, image] : drawEditor(layout)) {
    const std::string path = (folder / name).string();
    if (!image->writePng(path.c_str())) {
      std::fprintf(stderr, "vemo-artgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

// Works in two passes. The first lays out every editor's art, recording positions and growing the
// sheet size. The second paints captions and images onto one sheet. Each editor starts a new band
// of rows.
int writeContactSheet(const char* path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  constexpr int kMargin = 16;
  constexpr int kCaption = 16;
  struct Placed {
    std::string caption;
    artgen::ImagePtr image;
    int x, y;
  };
  std::vector<Placed> placed;
  // y is the top of the current row's caption strip; width ends up as the widest row's right edge
  // plus a margin.
  int y = kMargin;
  int width = 0;
  for (const EditorLayout* layout : kEditors) {
    auto art = drawEditor(*layout);
    int x = kMargin;
    int rowHeight = 0;
    for (auto& [name, image] : art) {
      // The knob strip is long: it gets a row of its own.
      const bool ownRow = name == "back.png" || image->width() > 600;
      // A full-width image first closes any row already in progress, so it starts at the left
      // margin.
      if (ownRow && x > kMargin) {
        y += rowHeight + kCaption + kMargin;
        x = kMargin;
        rowHeight = 0;
      }
      // The image sits kCaption below y, leaving the caption strip above it. The caption reads
      // "editor/file  WxH".
      placed.push_back({std::string(layout->artName) + "/" + name + "  " +
                            std::to_string(image->width()) + "x" + std::to_string(image->height()),
                        std::move(image), x, y + kCaption});
      const Placed& p = placed.back();
      width = std::max(width, p.x + p.image->width() + kMargin);
      rowHeight = std::max(rowHeight, p.image->height());
      // Each slot is at least 150 px wide so captions of narrow images do not run into each other.
      // For a 40 px light starting at x = 16, the next x is 16 + 150 + 16 = 182.
      x += std::max(p.image->width(), 150) + kMargin;
      if (ownRow) {
        y += rowHeight + kCaption + kMargin;
        x = kMargin;
        rowHeight = 0;
      }
    }
    // Closes the editor's last partial row, then adds one more margin between editors. For
    // example, a last row 50 px tall moves y by 50 + 16 + 16 = 82 before that margin.
    if (x > kMargin) y += rowHeight + kCaption + kMargin;
    y += kMargin;
  }
  gui::Image sheet(width, y);
  {
    // The drawing context lives only inside this block, which ends before the sheet is written.
    gui::DrawContext context(sheet);
    context.fillRect({0, 0, width, y}, {60, 62, 66, 255});
    for (const Placed& p : placed) {
      // The caption box runs from the top of the caption strip to 2 px above the image and is 400
      // px wide.
      context.drawText(p.caption, {p.x, p.y - kCaption, p.x + 400, p.y - 2}, {"Arial", 10.0, false},
                       {230, 230, 230, 255}, gui::Align::Left);
      cairo_set_source_surface(context.cairo(), p.image->surface(), p.x, p.y);
      cairo_paint(context.cairo());
    }
  }
  if (!sheet.writePng(path)) {
    std::fprintf(stderr, "vemo-artgen: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

// Pictures from files (screenshots) on one sheet in two columns, each under
// its caption: "CAPTION=FILE.png" arguments.
int writeReviewSheet(const char* path, int count, char** pictures) {
  constexpr int kMargin = 16;
  constexpr int kCaption = 18;
  struct Picture {
    std::string caption;
    std::unique_ptr<gui::Image> image;
  };
  std::vector<Picture> loaded;
  for (int i = 0; i < count; ++i) {
    const std::string argument = pictures[i];
    const size_t equals = argument.find('=');
    const std::string file = equals == std::string::npos ? argument : argument.substr(equals + 1);
    std::vector<uint8_t> bytes;
    // A file that cannot be opened leaves the bytes empty; decoding then fails and gives the same
    // error as a bad picture. The file is read in 64 KiB chunks.
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
      uint8_t buffer[65536];
      size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
      std::fclose(in);
    }
    gui::DecodedPng png;
    if (!gui::decodePng(bytes, png)) {
      std::fprintf(stderr, "vemo-artgen: cannot read the picture %s\n", file.c_str());
      return 1;
    }
    // The picture is copied row by row: row y of the decoded pixels starts y × width pixels in and
    // is width × 4 bytes long. It lands at y × stride in the image, since the stride may be wider
    // than the row.
    auto image = std::make_unique<gui::Image>(png.width, png.height);
    for (int y = 0; y < png.height; ++y)
      std::memcpy(image->pixels() + static_cast<size_t>(y) * image->stride(),
                  &png.pixels[static_cast<size_t>(y) * png.width],
                  static_cast<size_t>(png.width) * 4);
    // cairo needs this call after its surface memory is written directly, so the new pixels are
    // used when the picture is painted.
    cairo_surface_mark_dirty(image->surface());
    loaded.push_back(
        {equals == std::string::npos ? file : argument.substr(0, equals), std::move(image)});
  }
  // Even-indexed pictures go in the left column and odd-indexed ones in the right. Each column is
  // as wide as its widest picture.
  int columnWidth[2] = {0, 0};
  for (size_t i = 0; i < loaded.size(); ++i)
    columnWidth[i % 2] = std::max(columnWidth[i % 2], loaded[i].image->width());
  std::vector<int> rowTop;
  int height = kMargin;
  // Each row holds a pair of pictures and is as tall as the taller one plus caption and margin.
  // For pictures 300 and 420 px tall, the height grows by 18 + 420 + 16 = 454.
  for (size_t i = 0; i < loaded.size(); i += 2) {
    rowTop.push_back(height);
    int rowHeight = loaded[i].image->height();
    if (i + 1 < loaded.size()) rowHeight = std::max(rowHeight, loaded[i + 1].image->height());
    height += kCaption + rowHeight + kMargin;
  }
  // Margins sit left, between and right. With a single picture, the right column's width is 0.
  const int width = 3 * kMargin + columnWidth[0] + columnWidth[1];
  gui::Image sheet(width, height);
  {
    gui::DrawContext context(sheet);
    context.fillRect({0, 0, width, height}, {60, 62, 66, 255});
    for (size_t i = 0; i < loaded.size(); ++i) {
      const int x = i % 2 == 0 ? kMargin : 2 * kMargin + columnWidth[0];
      const int y = rowTop[i / 2];
      // The caption box spans the caption strip down to 3 px above the picture.
      context.drawText(loaded[i].caption, {x, y, x + 400, y + kCaption - 3}, {"Arial", 11.0, false},
                       {230, 230, 230, 255}, gui::Align::Left);
      cairo_set_source_surface(context.cairo(), loaded[i].image->surface(), x, y + kCaption);
      cairo_paint(context.cairo());
    }
  }
  if (!sheet.writePng(path)) {
    std::fprintf(stderr, "vemo-artgen: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

// Returns 2, which sets bad arguments apart from the 1 returned when an actual step fails.
int usage() {
  std::fprintf(stderr,
               "usage:\n  vemo-artgen --effect NAME OUTDIR\n  vemo-artgen --contact-sheet OUT.png\n"
               "  vemo-artgen --list NAME\n"
               "  vemo-artgen --review-sheet OUT.png CAPTION=PICTURE.png...\n");
  return 2;
}

}  // namespace

// The font is checked before any mode runs, because every caption is drawn in "Arial". If the
// match is not accepted, every mode stops with 1.
int main(int argc, char** argv) {
  const gui::FontMatch font = gui::fontMatch("Arial", false);
  if (!font.accepted) {
    std::fprintf(stderr,
                 "vemo-artgen: \"Arial\" resolved to \"%s\" (%s); install fonts-liberation\n",
                 font.family.c_str(), font.file.c_str());
    return 1;
  }
  // Each mode needs an exact argument count, except the review sheet; any other combination falls
  // through to the usage message.
  if (argc == 4 && std::strcmp(argv[1], "--effect") == 0) {
    const EditorLayout* layout = findEditor(argv[2]);
    if (layout == nullptr) return usage();
    return writeEditor(*layout, argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "--contact-sheet") == 0) return writeContactSheet(argv[2]);
  // Every argument after the output path is taken as a picture, so there is always at least one.
  if (argc >= 4 && std::strcmp(argv[1], "--review-sheet") == 0)
    return writeReviewSheet(argv[2], argc - 3, argv + 3);
  if (argc == 3 && std::strcmp(argv[1], "--list") == 0) {
    const EditorLayout* layout = findEditor(argv[2]);
    if (layout == nullptr) return usage();
    // Every bitmap is drawn just to get the names, so the listed names are exactly the files
    // --effect writes.
    for (const auto& [name, image] : drawEditor(*layout)) std::printf("%s\n", name.c_str());
    return 0;
  }
  return usage();
}
