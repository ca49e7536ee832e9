// CVemoCompressorCurve: the compressor's transfer curve, input level across
// and output level up, both from -70 to +10 dB (the effect's scale) over the
// square inside a 2-pixel margin: the unity line, the threshold as a blue
// line and the static curve of threshold, ratio and knee.
//
// What it shows: while the render runs, the smoothed threshold, ratio and
// knee the signal path is using (its end-of-block snapshot, with a dot at the
// detector's level on the curve); while it is stopped, after a change, the
// targets the knobs set, computed with the same laws.
#pragma once

#include <cstdint>

#include "effects/compressor/compressor_dsp.h"
#include "effects/frame/editor/own_control.h"

namespace vemo::effects::compressor {

class CVemoCompressorCurve : public editor::OwnControl {
 public:
  struct Settings {
    float threshold = -60.0f;  // dB
    float ratio = 4.0f;
    float knee = 0.0f;  // dB, half-width
    friend bool operator==(const Settings&, const Settings&) = default;
  };

  static constexpr gui::Colour kBackground{58, 58, 58, 255};
  static constexpr gui::Colour kUnity{128, 128, 128, 255};
  static constexpr gui::Colour kThresholdLine{0, 0, 255, 255};
  static constexpr gui::Colour kCurve{192, 192, 192, 255};
  static constexpr gui::Colour kDot{255, 190, 60, 255};
  // Idle calls without a new block before the detector dot is hidden.
  static constexpr int kDotIdles = 25;
  // Columns the curve is drawn through, at most.
  static constexpr size_t kMaxColumns = 512;

  CVemoCompressorCurve(const gui::Rect& rect, int tag, const CompressorMeters& meters,
                       const LiveValues& live);

  const Settings& settings() const { return shown_; }
  // Sets what the curve shows (redraws when it changed).
  void show(const Settings& settings);
  // The detector's level drawn as a dot on the curve; NaN hides it.
  float dotLevel() const { return dot_; }

  // Geometry, relative to the control's top left corner.
  // Decibels per pixel on both axes: 80 / (height - 4).
  double scale() const;
  // Input level at column x: -70 dB at x = 2.
  double inputAt(int x) const;
  // Row of an output level: +10 dB at y = 2.
  int rowOf(double level) const;
  // The output level the curve shows for input level v.
  double outputAt(double v) const;
  // The targets the knobs' live values set.
  Settings targets() const;

  void idle(bool parametersChanged) override;
  void draw(gui::DrawContext& context) override;

 private:
  const CompressorMeters& meters_;
  const LiveValues& live_;
  Settings shown_;
  float dot_ = NAN;
  uint32_t seenBlocks_ = 0;
  int idlesWithoutBlock_ = 0;
};

}  // namespace vemo::effects::compressor
