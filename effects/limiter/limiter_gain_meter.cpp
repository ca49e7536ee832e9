/*
 * Draws the limiter's gain meter. Each idle call decays both shared meter followers and maps each
 * value through a 33-step table to the column where the lit part starts. It invalidates only when
 * a column moved, and draw copies unlit and lit slices of the bar bitmap around that column. The
 * table is built once, on first use.
 */
#include "effects/limiter/limiter_gain_meter.h"

#include <algorithm>
#include <cmath>

namespace vemo::effects::limiter {

namespace {

// Decays a meter value. The render rewrites it from its own follower at the
// end of every block, so this only matters once the host stops processing.
float decayed(dsp::PeakFollower& meter) {
  const float value = meter.value();
  float next = value * CVemoVuLimiter::kIdleDecay;
  if (!std::isfinite(next)) next = 0.0f;  // a broken block never sticks on the meter
  meter.set(next);
  return next;
}

}  // namespace

const std::array<double, CVemoVuLimiter::kSteps>& CVemoVuLimiter::steps() {
  static const std::array<double, kSteps> table = [] {
    std::array<double, kSteps> t{};
    // The table falls as n rises: n = 26 gives 2^1 = 2.0, and n = 32 gives 1.0.
    for (int n = 0; n < kSteps; ++n) t[n] = std::round(std::exp2((32 - n) / 6.0) * 100.0) / 100.0;
    return t;
  }();
  return table;
}

int CVemoVuLimiter::stepOf(float value) {
  if (std::isnan(value)) return 31;
  const auto& t = steps();
  int n = 0;
  // Steps of 16 to 1 reach at most 31, so t[32] is never read. For value 1.0, every test passes:
  // t[16] ≈ 6.35, t[24] ≈ 2.52, t[28] ≈ 1.59, t[30] ≈ 1.26 and t[31] ≈ 1.12, giving 31.
  for (int step = 16; step >= 1; step /= 2) {
    if (static_cast<double>(value) <= t[n + step]) n += step;
  }
  return n;
}

// Steps up to 10 all give 13 pixels, and step 31 gives 6 * 21 + 13 = 139, which leaves one lit
// column in the 140-wide rect.
int CVemoVuLimiter::boundaryOf(float value) { return 6 * std::max(stepOf(value) - 10, 0) + 13; }

CVemoVuLimiter::CVemoVuLimiter(const gui::Rect& rect, int tag, LimiterMeters& meters,
                               gui::BitmapRef bars)
    : OwnControl(rect, tag, nullptr),
      meters_(meters),
      bars_(std::move(bars)),
      shown_{boundaryOf(meters.left.value()), boundaryOf(meters.right.value())} {}

void CVemoVuLimiter::idle(bool /*parametersChanged*/) {
  const std::array<int, 2> next{boundaryOf(decayed(meters_.left)),
                                boundaryOf(decayed(meters_.right))};
  if (next == shown_) return;
  shown_ = next;
  invalid();
}

void CVemoVuLimiter::draw(gui::DrawContext& context) {
  if (!bars_) return;
  const gui::Rect& r = rect();
  for (int bar = 0; bar < 2; ++bar) {
    const int top = r.top + bar * kBarHeight;
    const int bottom = std::min(top + kBarHeight, r.bottom);
    // The clamp keeps the boundary inside the control, so neither slice can pass its right edge.
    const int b = std::min(shown_[bar], r.width());
    const int litRow = bar * kBarHeight;
    const int unlitRow = (2 + bar) * kBarHeight;
    // The left slice comes from the unlit rows and the right slice from the lit rows at the same x
    // offset b, so the lit scale lines up with the control.
    if (b > 0) context.drawBitmap(*bars_, {r.left, top, r.left + b, bottom}, {0, unlitRow});
    if (b < r.width()) context.drawBitmap(*bars_, {r.left + b, top, r.right, bottom}, {b, litRow});
  }
}

}  // namespace vemo::effects::limiter
