/*
 * Implements the editor's controls on the gui kit: a knob driven by KnobLaw, a two-state switch
 * and LED, a row selector, a popup switch menu and a level meter. Each draws from a bitmap indexed
 * by its value. The interactive controls wrap value changes in beginEdit and endEdit and call
 * notify so the listener hears of them.
 */
#include "effects/frame/editor/vemo_controls.h"

#include <algorithm>
#include <cstdio>

#include "platform/gui/frame.h"

namespace vemo::effects::editor {

namespace {

const gui::Font kControlFont{"Arial", 9.0, false};

// State 0 or 1 of a two-state control: the value truncated and held to 0..1.
int twoState(float value) {
  if (!(value >= 1.0f)) return 0;  // NaN and anything below 1 is off
  return 1;
}

}  // namespace

// ---- knob

CVemoKnob::CVemoKnob(const gui::Rect& rect, int tag, gui::ControlListener* listener,
                     gui::BitmapRef strip, std::string label, DisplayFunction formatter,
                     float detent)
    : Control(rect, tag, listener),
      strip_(std::move(strip)),
      label_(std::move(label)),
      formatter_(formatter),
      law_(detent) {}

int CVemoKnob::frameIndex() const {
  const float v = std::clamp(value(), 0.0f, 1.0f);
  // The frame is v * (kFrames - 1) truncated, so only value 1 reaches the last frame.
  return std::min(kFrames - 1, static_cast<int>(v * (kFrames - 1)));
}

std::string CVemoKnob::valueText() const {
  char text[64] = {};
  if (formatter_ != nullptr) {
    formatter_(value(), text, sizeof text);
  } else {
    // Without a formatter the value shows with two decimals, for example 0.5 as "0.50".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value()));
  }
  return text;
}

bool CVemoKnob::valueTextResting() const {
  // The value text takes the resting colour when the knob sits at its detent, or at 0 when it has
  // no detent.
  return law_.hasDetent() ? value() == law_.detent() : value() == 0.0f;
}

void CVemoKnob::draw(gui::DrawContext& context) {
  const gui::Rect& r = rect();
  const int w = r.width();
  const int band = textBand();
  if (strip_) {
    // Frames in the strip are w wide and sit side by side. u is half the spare height, so the
    // frame is centred between the label band and the value band.
    const int u = (r.height() - w) / 2;
    context.drawBitmap(*strip_, {r.left, r.top + u, r.right, r.bottom - u}, {frameIndex() * w, 0});
  }
  if (!label_.empty())
    context.drawText(label_, {r.left, r.top, r.right, r.top + band}, kControlFont, kLabelColour);
  context.drawText(valueText(), {r.left, r.bottom - band - 1, r.right, r.bottom}, kControlFont,
                   valueTextResting() ? kRestingColour : kValueColour);
}

gui::Point CVemoKnob::offset(gui::Point where) const {
  const gui::Rect& r = rect();
  return {where.x - (r.left + r.width() / 2), where.y - (r.top + r.height() / 2)};
}

bool CVemoKnob::onMouseDown(const gui::MouseEvent& event) {
  if (event.button != gui::kLeftButton) {
    // Other buttons open and close an empty edit without changing the value, and report the event
    // as not handled.
    beginEdit();
    endEdit();
    return false;
  }
  beginEdit();
  law_.press(offset(event.where), value());
  dragging_ = true;
  setCursor(law_.mode() == KnobLaw::Mode::Vertical ? gui::Cursor::VerticalResize
                                                   : gui::Cursor::Hand);
  notify();
  // This move comes at the press point, which equals the remembered offset, so KnobLaw::move
  // returns the value unchanged.
  onMouseMove(event);
  return true;
}

void CVemoKnob::onMouseMove(const gui::MouseEvent& event) {
  if (!dragging_) return;
  const float next = law_.move(offset(event.where), value(), (event.modifiers & gui::kShift) != 0);
  // No motion, or a knob held at an end, sends nothing to the listener.
  if (next == value()) return;
  setValue(next);
  notify();
}

void CVemoKnob::onMouseUp(const gui::MouseEvent&) {
  if (!dragging_) return;
  dragging_ = false;
  law_.release();
  endEdit();
  setCursor(gui::Cursor::Default);
}

bool CVemoKnob::onWheel(const gui::MouseEvent& event, float steps) {
  if (dragging_) return false;
  // One wheel step turns the knob as far as 5 pixels of vertical drag.
  KnobLaw law = law_;
  // The wheel uses a copy of the law, so a drag's state is never disturbed. Pressing at the centre
  // forces vertical mode; one step of +1 becomes a 5-pixel upward move, a turn of 0.1 radian.
  law.press({0, 0}, value());
  const int pixels = static_cast<int>(steps * 5.0f);
  const float next = law.move({0, -pixels}, value(), (event.modifiers & gui::kShift) != 0);
  // The wheel event still counts as handled when the knob is already at an end.
  if (next == value()) return true;
  beginEdit();
  setValue(next);
  notify();
  endEdit();
  return true;
}

// ---- switch and light

CVemoSwitch::CVemoSwitch(const gui::Rect& rect, int tag, gui::ControlListener* listener,
                         gui::BitmapRef states)
    : Control(rect, tag, listener), states_(std::move(states)) {}

int CVemoSwitch::state() const { return twoState(value()); }

void CVemoSwitch::draw(gui::DrawContext& context) {
  if (states_) context.drawBitmap(*states_, rect(), {0, state() * rect().height()});
}

bool CVemoSwitch::onMouseDown(const gui::MouseEvent& event) {
  beginEdit();
  if (event.button == gui::kLeftButton) {
    // Any nonzero value switches to 0, and 0 switches to 1.
    setValue(value() == 0.0f ? 1.0f : 0.0f);
    notify();
  }
  endEdit();
  return event.button == gui::kLeftButton;
}

// Redraws on release.
void CVemoSwitch::onMouseUp(const gui::MouseEvent&) { invalid(); }

CVemoLed::CVemoLed(const gui::Rect& rect, int tag, gui::BitmapRef states)
    : Control(rect, tag, nullptr), states_(std::move(states)) {}

int CVemoLed::state() const { return twoState(value()); }

void CVemoLed::draw(gui::DrawContext& context) {
  if (states_) context.drawBitmap(*states_, rect(), {0, state() * rect().height()});
}

// ---- selector and switch menu

CVemoSelector::CVemoSelector(const gui::Rect& rect, int tag, gui::ControlListener* listener,
                             gui::BitmapRef columns, int positions)
    : Control(rect, tag, listener),
      columns_(std::move(columns)),
      positions_(std::max(1, positions)) {}

int CVemoSelector::selectedRow() const {
  const float v = std::clamp(value(), 0.0f, 1.0f);
  // The value splits into equal bands: with 5 positions, 0.25 gives row 1, and 1.0 would give row
  // 5 but is held to row 4.
  return std::min(positions_ - 1, static_cast<int>(v * static_cast<float>(positions_)));
}

void CVemoSelector::draw(gui::DrawContext& context) {
  if (!columns_) return;
  const gui::Rect& r = rect();
  const int rowHeight = r.height() / positions_;
  context.drawBitmap(*columns_, r, {0, 0});
  const int row = selectedRow();
  const gui::Rect selected{r.left, r.top + row * rowHeight, r.right, r.top + (row + 1) * rowHeight};
  // The whole bitmap column is drawn unselected first, then the chosen row again from the second
  // column, which starts r.width() to the right.
  context.drawBitmap(*columns_, selected, {r.width(), row * rowHeight});
}

bool CVemoSelector::onMouseDown(const gui::MouseEvent& event) {
  beginEdit();
  if (event.button == gui::kLeftButton) {
    const int rowHeight = std::max(1, rect().height() / positions_);
    const int row = std::clamp((event.where.y - rect().top) / rowHeight, 0, positions_ - 1);
    // Rows store evenly spaced values with both ends included, so row 2 of 5 stores 0.5, which
    // selectedRow reads back as row 2. A single-position selector always stores 0.
    setValue(positions_ < 2 ? 0.0f : static_cast<float>(row) / static_cast<float>(positions_ - 1));
    notify();
  }
  endEdit();
  return false;
}

CVemoSwitchMenu::CVemoSwitchMenu(const gui::Rect& rect, int tag, gui::ControlListener* listener,
                                 gui::BitmapRef images, std::vector<std::string> entries)
    : Control(rect, tag, listener), images_(std::move(images)), entries_(std::move(entries)) {}

int CVemoSwitchMenu::entryIndex() const {
  const int last = std::max(0, static_cast<int>(entries_.size()) - 1);
  // The value is the entry index itself, not a 0..1 fraction. NaN and negative values give entry
  // 0, and values past the end give the last entry.
  if (!(value() >= 0.0f)) return 0;
  return std::min(last, static_cast<int>(value()));
}

void CVemoSwitchMenu::draw(gui::DrawContext& context) {
  if (images_) context.drawBitmap(*images_, rect(), {0, entryIndex() * rect().height()});
}

bool CVemoSwitchMenu::onMouseDown(const gui::MouseEvent& event) {
  if (event.button != gui::kLeftButton || frame() == nullptr || frame()->host() == nullptr)
    return false;
  gui::Menu menu;
  for (size_t i = 0; i < entries_.size(); ++i) {
    menu.add(entries_[i], static_cast<int>(i), static_cast<int>(i) == entryIndex());
  }
  // The menu outlives nothing: the frame host calls back before the frame
  // (and this control) can go away, or with -1 when it closes the menu.
  frame()->host()->popupMenu(menu, {rect().left, rect().bottom}, [this](int chosen) {
    // Indices outside the entry list, including -1 for a dismissed menu, change nothing.
    if (chosen < 0 || chosen >= static_cast<int>(entries_.size())) return;
    beginEdit();
    setValue(static_cast<float>(chosen));
    notify();
    endEdit();
  });
  return false;
}

// ---- meter

CVemoVu::CVemoVu(const gui::Rect& rect, int tag, gui::BitmapRef halves)
    : Control(rect, tag, nullptr), halves_(std::move(halves)) {}

float CVemoVu::litFraction(float value) {
  if (!std::isfinite(value) || value <= 0.0f) return 0.0f;
  // Multiplying log10 by 3.321928 gives log2, so level counts halvings below 1.
  const float level = std::log10(value) * 3.321928f;  // log2
  // The bar falls a quarter per halving from level 0 to -2 (full to half), then a sixteenth per
  // halving, and is empty at -10. For example, value 0.5 gives level -1 and a fraction of 0.75.
  const float f = level >= -2.0f ? 0.25f * level + 1.0f : (level + 2.0f) * 0.0625f + 0.5f;
  return std::clamp(f, 0.0f, 1.0f);
}

int CVemoVu::litTop() const {
  // The lit part grows up from the bottom, and litTop is its upper edge.
  return rect().bottom -
         static_cast<int>(litFraction(value()) * static_cast<float>(rect().height()));
}

void CVemoVu::draw(gui::DrawContext& context) {
  if (!halves_) return;
  const gui::Rect& r = rect();
  const int h = r.height();
  const int y = litTop();
  // The bitmap's upper half (source rows 0..h) is the unlit meter and its lower half the lit one;
  // both are drawn at the same vertical offset.
  if (y > r.top) context.drawBitmap(*halves_, {r.left, r.top, r.right, y}, {0, 0});
  if (y < r.bottom) {
    context.drawBitmap(*halves_, {r.left, y, r.right, r.bottom}, {0, h + (y - r.top)});
    // A cap of up to 4 rows, taken from the top of the lit half, is drawn over the top of the lit
    // part and stops one row above the bottom.
    const int capBottom = std::min(y + 4, r.bottom - 1);
    if (capBottom > y) context.drawBitmap(*halves_, {r.left, y, r.right, capBottom}, {0, h});
  }
}

}  // namespace vemo::effects::editor
