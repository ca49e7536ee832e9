/*
 * Maps knob values to a rotation angle and back, with an optional 20° detent band cut out of the
 * turn. press picks the drag mode, move turns pointer offsets into angle steps on the accumulator,
 * and valueOf reads the value back from that angle.
 */
#include "effects/frame/editor/knob_law.h"

#include <algorithm>

namespace vemo::effects::editor {

void KnobLaw::syncTo(float value) {
  // With detent 0.5 the span is ≈ 5.934 and the detent angle ≈ 2.967. Value 0.75 gives 4.451,
  // which is past the detent, so the angle is pushed on by the band to ≈ 4.800.
  const float angle = span() * std::clamp(value, 0.0f, 1.0f);
  if (!hasDetent() || angle < detentAngle()) {
    angle_ = angle;
  } else if (value == detent_) {
    angle_ = detentAngle() + kHalfBand;
  } else {
    angle_ = angle + 2.0f * kHalfBand;
  }
}

float KnobLaw::valueOf(float angle) const {
  if (hasDetent() && angle > detentAngle()) {
    // Taking the band out maps angles back onto the span. An angle that lands inside the band
    // reads as exactly the detent value.
    angle -= 2.0f * kHalfBand;
    if (angle < detentAngle()) return detent_;
  }
  return std::clamp(angle / span(), 0.0f, 1.0f);
}

void KnobLaw::press(gui::Point offset, float value) {
  syncTo(value);
  previous_ = offset;
  mode_ = offset.x * offset.x + offset.y * offset.y < kVerticalRadiusSquared ? Mode::Vertical
                                                                             : Mode::Rotary;
}

float KnobLaw::move(gui::Point p, float value, bool fine) {
  if (mode_ == Mode::None || p == previous_) return value;
  const gui::Point q = previous_;
  // Vertical mode: moving the pointer up gives a positive step of 0.02 radian per pixel.
  float step = static_cast<float>(q.y - p.y) * kRadiansPerPixel;
  if (mode_ == Mode::Rotary) {
    const float dot = static_cast<float>(p.y * q.y + p.x * q.x);
    if (dot != 0.0f) {
      const float cross = static_cast<float>(q.x * p.y - p.x * q.y);
      // atan(cross / dot) is the angle swept between the two offsets around the centre, scaled by
      // 4/3. When dot is zero, the vertical step is kept instead.
      step = std::atan(cross / dot) * kPi / (kPi - kPi / 4.0f);
    }
  }
  if (fine) step *= kFineFactor;
  const float angle = std::clamp(angle_ + step, 0.0f, kTwoPi);
  // At an end the accumulator stays, and so does the reference point: the
  // knob moves again once the pointer comes back past where it stopped.
  if (angle == angle_) return value;
  angle_ = angle;
  previous_ = p;
  return valueOf(angle_);
}

}  // namespace vemo::effects::editor
