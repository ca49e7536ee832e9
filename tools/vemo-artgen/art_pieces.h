// The suite's art, drawn with cairo from code: one small function per
// element. Each returns a new image of the exact size the editors expect.
// Same input, same pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "effects/frame/editor/editor_layout.h"
#include "platform/gui/image.h"

namespace vemo::artgen {

using ImagePtr = std::unique_ptr<gui::Image>;

// Film strip of 64 knob frames, each size × size, side by side.
ImagePtr knobStrip(int size, gui::Colour accent);
// Meter: unlit half on top, lit half below, each width × height.
ImagePtr meter(int width, int height);
// Horizontal gain meter of two bars, rows of barHeight: lit left, lit right,
// unlit left, unlit right. Segments every 6 pixels from x = 1 and a scale of
// reduction from -20 to 0 where a step of 6 pixels is one dB and the right
// end of a bar meterWidth wide is 0.
ImagePtr gainMeter(int width, int barHeight, int meterWidth, gui::Colour accent);
// Light: off on top, on below, each width × height.
ImagePtr light(int width, int height, gui::Colour lit);
// Two-state push button with a caption: off on top, on below.
ImagePtr captionButton(int width, int height, const char* caption, gui::Colour accent);
// One image per entry, stacked, each width × height.
ImagePtr stackedCaptions(int width, int height, const std::vector<std::string>& captions,
                         gui::Colour accent);
// Selector columns: normal icons left, selected icons right; rows of
// width × rowHeight.
enum class IconSet { FilterTypes, LfoWaves };
ImagePtr selectorIcons(int width, int rowHeight, IconSet icons, gui::Colour accent);
// The logo link: normal on top, pressed below, each width × height.
ImagePtr logo(int width, int height, gui::Colour accent);
// The background with its title and framed, titled sections.
ImagePtr background(const effects::editor::EditorLayout& layout);

}  // namespace vemo::artgen
