// CVemoVuLimiter: the limiter's gain meter, two horizontal bars (left
// channel on top, right below) of how far each envelope exceeds full scale:
// the lit part grows leftward from the right end by 6 pixels per step of
// 2^(1/6) (one dB of the meter's scale), one column lit without limiting.
//
// Its bitmap holds four rows of kBarHeight pixels: lit left, lit right,
// unlit left, unlit right; the lit rows carry the scale from -20 to 0.
#pragma once

#include <array>

#include "effects/frame/editor/own_control.h"
#include "effects/limiter/limiter_dsp.h"
#include "platform/gui/bitmap.h"

namespace vemo::effects::limiter {

class CVemoVuLimiter : public editor::OwnControl {
 public:
  static constexpr int kBarHeight = 22;
  static constexpr int kBitmapWidth = 168;
  static constexpr int kBitmapHeight = 4 * kBarHeight;
  static constexpr int kSteps = 33;
  static constexpr float kIdleDecay = 0.98f;

  // T[n] = 2^((32 - n) / 6) rounded to two decimals: 40.31 down to 1.0.
  static const std::array<double, kSteps>& steps();
  // The largest n in 1..31 with T[n] >= value, or 0 when there is none (a
  // bisection from 0 in steps of 16, 8, 4, 2, 1). A value that is not a
  // number counts as no limiting (31).
  static int stepOf(float value);
  // Pixels from the left edge where the lit part begins for a value.
  static int boundaryOf(float value);

  CVemoVuLimiter(const gui::Rect& rect, int tag, LimiterMeters& meters, gui::BitmapRef bars);

  int boundary(int bar) const { return shown_[bar]; }

  // Decays both meter values by 0.98 and redraws what moved.
  void idle(bool parametersChanged) override;
  void draw(gui::DrawContext& context) override;

 private:
  LimiterMeters& meters_;
  gui::BitmapRef bars_;
  std::array<int, 2> shown_;
};

}  // namespace vemo::effects::limiter
