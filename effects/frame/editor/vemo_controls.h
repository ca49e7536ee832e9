// The controls every effect editor shares: knob, switch (also the logo
// link), selector, switch menu, meter and light. Each draws from its
// bitmap, stacked or in a film strip, and follows the effects' mouse laws.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "effects/frame/editor/knob_law.h"
#include "effects/frame/effect_identity.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/control.h"

namespace vemo::effects::editor {

// Knob: a 64-frame film strip of square frames, the label above, the value
// text below (grey at the detent value, or at 0 without detent).
class CVemoKnob : public gui::Control {
 public:
  static constexpr int kFrames = 64;
  static constexpr gui::Colour kLabelColour{160, 160, 160, 255};
  static constexpr gui::Colour kValueColour{255, 255, 255, 255};
  static constexpr gui::Colour kRestingColour{120, 120, 120, 255};

  CVemoKnob(const gui::Rect& rect, int tag, gui::ControlListener* listener, gui::BitmapRef strip,
            std::string label, DisplayFunction formatter, float detent = NAN);

  const KnobLaw& law() const { return law_; }
  // Film-strip frame shown for the current value.
  int frameIndex() const;
  std::string valueText() const;
  bool valueTextResting() const;

  void draw(gui::DrawContext& context) override;
  bool onMouseDown(const gui::MouseEvent& event) override;
  void onMouseMove(const gui::MouseEvent& event) override;
  void onMouseUp(const gui::MouseEvent& event) override;
  bool onWheel(const gui::MouseEvent& event, float steps) override;

 private:
  gui::Point offset(gui::Point where) const;
  int textBand() const { return rect().height() / 3 - 8; }
  gui::BitmapRef strip_;
  std::string label_;
  DisplayFunction formatter_;
  KnobLaw law_;
  bool dragging_ = false;
};

// Two-state switch: off image on top, on image below. A click toggles it.
class CVemoSwitch : public gui::Control {
 public:
  CVemoSwitch(const gui::Rect& rect, int tag, gui::ControlListener* listener,
              gui::BitmapRef states);
  int state() const;
  void draw(gui::DrawContext& context) override;
  bool onMouseDown(const gui::MouseEvent& event) override;
  void onMouseUp(const gui::MouseEvent& event) override;

 private:
  gui::BitmapRef states_;
};

// Light: off on top, on below; shows, takes no input.
class CVemoLed : public gui::Control {
 public:
  CVemoLed(const gui::Rect& rect, int tag, gui::BitmapRef states);
  int state() const;
  void draw(gui::DrawContext& context) override;

 private:
  gui::BitmapRef states_;
};

// Selector of n rows: the left column of the bitmap holds the normal
// images, the right column the selected ones.
class CVemoSelector : public gui::Control {
 public:
  CVemoSelector(const gui::Rect& rect, int tag, gui::ControlListener* listener,
                gui::BitmapRef columns, int positions);
  int selectedRow() const;
  void draw(gui::DrawContext& context) override;
  bool onMouseDown(const gui::MouseEvent& event) override;

 private:
  gui::BitmapRef columns_;
  int positions_;
};

// Option menu shown as one stacked image per entry; its value is the
// chosen entry's index. A click opens the popup list with a check mark on
// the current entry.
class CVemoSwitchMenu : public gui::Control {
 public:
  CVemoSwitchMenu(const gui::Rect& rect, int tag, gui::ControlListener* listener,
                  gui::BitmapRef images, std::vector<std::string> entries);
  // The entry shown: the value as an index, held to the entries.
  int entryIndex() const;
  void draw(gui::DrawContext& context) override;
  bool onMouseDown(const gui::MouseEvent& event) override;

 private:
  gui::BitmapRef images_;
  std::vector<std::string> entries_;
};

// Vertical meter of a linear amplitude: -60..0 dB of full scale over the
// height (-12 dB at the middle), unlit image on top, lit below, with a
// 4-pixel cap. A value that is not a finite number shows an empty meter.
class CVemoVu : public gui::Control {
 public:
  CVemoVu(const gui::Rect& rect, int tag, gui::BitmapRef halves);
  // Lit fraction 0..1 of a value.
  static float litFraction(float value);
  // Top of the lit part.
  int litTop() const;
  void draw(gui::DrawContext& context) override;

 private:
  gui::BitmapRef halves_;
};

}  // namespace vemo::effects::editor
