/*
 * Draws the compressor's transfer curve and keeps it current. On each idle() call it compares the
 * meters' block counter with the last one it saw. When a new block has arrived, it shows that
 * block's threshold, ratio and knee and a dot at the detector level. Otherwise it shows the knob
 * targets after a parameter change, and hides the dot once no block has arrived for a while.
 * draw() maps decibels to pixels through scale(), inputAt() and rowOf().
 */
#include "effects/compressor/compressor_curve.h"

#include <cmath>

#include "effects/compressor/compressor_laws.h"

namespace vemo::effects::compressor {

CVemoCompressorCurve::CVemoCompressorCurve(const gui::Rect& rect, int tag,
                                           const CompressorMeters& meters, const LiveValues& live)
    : OwnControl(rect, tag, nullptr),
      meters_(meters),
      live_(live),
      seenBlocks_(meters.blocks.load(std::memory_order_acquire)) {}

void CVemoCompressorCurve::show(const Settings& settings) {
  // Equal settings return early, so repeated calls cause no redraw.
  if (settings == shown_) return;
  shown_ = settings;
  invalid();
}

// A control 84 pixels high gives 80 / 80 = 1 dB per pixel.
double CVemoCompressorCurve::scale() const { return 80.0 / (rect().height() - 4); }

// At 1 dB per pixel, column 2 is -70 dB and column 82 is +10 dB.
double CVemoCompressorCurve::inputAt(int x) const { return -70.0 + (x - 2) * scale(); }

int CVemoCompressorCurve::rowOf(double level) const {
  // At 1 dB per pixel, +10 dB gives row 2 and -70 dB gives 2 - (-80) = row 82. The quotient is
  // truncated toward zero.
  return 2 - static_cast<int>(std::trunc((level - 10.0) / scale()));
}

double CVemoCompressorCurve::outputAt(double v) const {
  // The curve follows shown_, whether that came from a block snapshot or from the knob targets.
  const CurveShape shape = curveShape(shown_.threshold, shown_.ratio, shown_.knee);
  return v - curveReduction(static_cast<float>(v), shape);
}

CVemoCompressorCurve::Settings CVemoCompressorCurve::targets() const {
  return {thresholdFor(live_[kThreshold]), ratioFor(live_[kRatio]), kneeFor(live_[kKnee])};
}

void CVemoCompressorCurve::idle(bool parametersChanged) {
  // This acquire load comes before the relaxed loads of the snapshot fields below.
  const uint32_t blocks = meters_.blocks.load(std::memory_order_acquire);
  float dot = dot_;
  if (blocks != seenBlocks_) {
    seenBlocks_ = blocks;
    idlesWithoutBlock_ = 0;
    show({meters_.threshold.load(std::memory_order_relaxed),
          meters_.ratio.load(std::memory_order_relaxed),
          meters_.knee.load(std::memory_order_relaxed)});
    dot = meters_.detectorLevel.load(std::memory_order_relaxed);
  } else {
    if (parametersChanged) show(targets());
    // After kDotIdles (25) idle calls with no new block, the dot is hidden.
    if (++idlesWithoutBlock_ >= kDotIdles) dot = NAN;
  }
  // Only levels on the input axis get a dot; a move within one pixel is not redrawn.
  if (!(dot >= -70.0f && dot <= 10.0f)) dot = NAN;
  const bool visible = !std::isnan(dot), wasVisible = !std::isnan(dot_);
  // A move of at least one pixel (scale() dB) redraws, and so does the dot appearing or
  // disappearing.
  if (visible != wasVisible || (visible && std::fabs(dot - dot_) >= static_cast<float>(scale()))) {
    dot_ = dot;
    invalid();
  }
}

void CVemoCompressorCurve::draw(gui::DrawContext& context) {
  const gui::Rect& r = rect();
  const int w = r.width();
  const int h = r.height();
  auto at = [&r](int x, int y) { return gui::Point{r.left + x, r.top + y}; };
  context.pushClip(r);
  context.fillRect(r, kBackground);
  context.drawLine(at(2, h - 2), at(w - 2, 2), kUnity);
  const int thresholdRow = rowOf(shown_.threshold);
  context.drawLine(at(0, thresholdRow), at(w - 1, thresholdRow), kThresholdLine);
  // From the bottom left corner, one point per column (at most the control's width).
  gui::Point points[kMaxColumns];
  size_t count = 0;
  // The curve starts at -70 dB in and -70 dB out.
  points[count++] = at(2, h - 2);
  for (int x = 2; x < w - 2 && count < kMaxColumns; ++x)
    points[count++] = at(x + 1, rowOf(outputAt(inputAt(x))));
  context.drawPolyline({points, count}, kCurve);
  if (!std::isnan(dot_)) {
    // The dot's column is the inverse of inputAt(), rounded. The 3 × 3 square below is centred on
    // it.
    const int x = 2 + static_cast<int>(std::lround((dot_ + 70.0) / scale()));
    const int y = rowOf(outputAt(dot_));
    context.fillRect({r.left + x - 1, r.top + y - 1, r.left + x + 2, r.top + y + 2}, kDot);
  }
  context.popClip();
}

}  // namespace vemo::effects::compressor
