// The drag law of the effects' knob, apart from any drawing or window: the
// rotation accumulator and how pointer moves turn it, with the detent band.
//
// The knob covers its range in one turn (2π), or in 340° plus a 20° band in
// which it rests at the detent value. A press within 8 pixels of the centre
// drags vertically (0.02 radian per pixel); further out the knob follows the
// pointer around its centre (the swept angle scaled by 4/3).
#pragma once

#include <cmath>

#include "platform/gui/geometry.h"

namespace vemo::effects::editor {

class KnobLaw {
 public:
  static constexpr float kPi = 3.14159265f;
  static constexpr float kTwoPi = 2.0f * kPi;
  static constexpr float kHalfBand = 0.17453294f;  // 10°
  static constexpr float kRadiansPerPixel = 0.02f;
  static constexpr float kFineFactor = 0.1f;  // with Shift held
  static constexpr int kVerticalRadiusSquared = 64;

  enum class Mode { None, Vertical, Rotary };

  // detent: the origin value, or NaN for none.
  explicit KnobLaw(float detent = NAN) : detent_(detent) {}

  bool hasDetent() const { return !std::isnan(detent_); }
  float detent() const { return detent_; }
  Mode mode() const { return mode_; }
  float accumulator() const { return angle_; }

  // Puts the accumulator where value sits. At the detent value it rests in
  // the middle of the band, so either direction needs 10° to leave it.
  void syncTo(float value);
  // A press at offset from the centre: chooses the mode, remembers offset.
  void press(gui::Point offset, float value);
  // A move to offset; answers the new value (unchanged when the pointer did
  // not move or the knob is at its end). fine: the fine-drag modifier.
  float move(gui::Point offset, float value, bool fine = false);
  void release() { mode_ = Mode::None; }

  // The value of an accumulator angle: in the band, the detent value.
  float valueOf(float angle) const;

 private:
  float span() const { return kTwoPi - (hasDetent() ? 2.0f * kHalfBand : 0.0f); }
  float detentAngle() const { return span() * detent_; }

  float detent_;
  Mode mode_ = Mode::None;
  float angle_ = 0.0f;
  gui::Point previous_;
};

}  // namespace vemo::effects::editor
