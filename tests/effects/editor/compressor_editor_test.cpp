// The compressor's editor drawn offscreen: the transfer curve against the
// gain the signal path really applies, what the curve reads (the render's
// end-of-block snapshot while it runs, the knobs' targets while it is
// stopped), the reduction light's idle law, and the knobs' texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/compressor/compressor_curve.h"
#include "effects/compressor/compressor_dsp.h"
#include "effects/compressor/compressor_editor_layout.h"
#include "effects/compressor/compressor_identity.h"
#include "effects/frame/editor/vemo_controls.h"
#include "effects/frame/editor/vemo_editor.h"
#include "platform/gui/offscreen.h"

namespace vemo::effects::compressor {
namespace {

using editor::CVemoLed;
using CompressorPlugin = EffectPlugin<CompressorDsp>;

intptr_t quietHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == vst::audioMasterVersion ? 2400 : 0;
}

double db6(double ratio) { return 6.0 * std::log2(ratio); }

class CompressorEditor : public testing::Test {
 protected:
  void SetUp() override {
    effect->setSampleRate(44100.0f);
    effect->setProgram(0);
    screen = editor.openOffscreen();
    ASSERT_NE(screen, nullptr);
  }
  // Knob values in force at once (a program change jumps the smoothing).
  void set(std::initializer_list<std::pair<int, float>> values) {
    for (const auto& [index, value] : values) effect->setParameter(index, value);
    effect->setProgram(effect->getProgram());
  }
  // Blocks of a sine whose period fills the detector's 40 samples: its RMS
  // is steady. Answers the output's peak over the last block.
  double render(float amplitude, int blocks, int frames = 400) {
    std::vector<float> in(frames), outL(frames), outR(frames);
    double peak = 0.0;
    for (int b = 0; b < blocks; ++b) {
      for (int i = 0; i < frames; ++i) in[i] = amplitude * std::sin(2.0 * M_PI * (phase++) / 40.0);
      float* inputs[2] = {in.data(), in.data()};
      float* outputs[2] = {outL.data(), outR.data()};
      effect->processReplacing(inputs, outputs, frames);
      peak = 0.0;
      for (float x : outL) peak = std::max(peak, std::fabs(static_cast<double>(x)));
    }
    return peak;
  }
  CVemoCompressorCurve& curve() {
    return dynamic_cast<CVemoCompressorCurve&>(*editor.control(kCurveTag));
  }
  CompressorMeters& meters() { return effect->dsp().meters(); }

  std::unique_ptr<CompressorPlugin> effect =
      std::make_unique<CompressorPlugin>(quietHost, kCompressorIdentity, nullptr);
  editor::VemoEditor editor{*effect, kEditorLayout};
  gui::OffscreenHost* screen = nullptr;
  long phase = 0;
};

// The drawn curve and the gain measured on the signal agree: for settled
// levels across the input axis, the measured output level lands on the row
// the curve shows for that input (one pixel is 80/55 dB).
TEST_F(CompressorEditor, CurveShowsTheGainTheSignalPathApplies) {
  const struct {
    float threshold, ratio, knee;
  } shapes[] = {{0.5f, 0.5f, 0.0f}, {0.6f, 1.0f, 0.5f}, {0.3f, 0.25f, 1.0f}};
  for (const auto& s : shapes) {
    set({{kThreshold, s.threshold},
         {kRatio, s.ratio},
         {kKnee, s.knee},
         {kAttack, 0.0f},
         {kRelease, 0.0f},
         {kLookahead, 0.0f},
         {kLevel, 0.5f}});
    const float makeup = makeupFor(0.5f, thresholdFor(s.threshold)) * kOutputTrim;
    for (double level = -50.0; level <= 0.0; level += 5.0) {
      const auto amplitude = static_cast<float>(std::exp2(level / 6.0));
      const double peak = render(amplitude, 20);
      editor.idle();
      ASSERT_NEAR(curve().settings().threshold, thresholdFor(s.threshold), 1e-4);
      const double rms = amplitude / std::sqrt(2.0) + CompressorDsp::kDetectorOffset;
      const double in = db6(rms);
      const double out = in + db6(peak / (amplitude * makeup));
      EXPECT_NEAR(curve().outputAt(in), out, 0.1) << s.threshold << " " << level;
      EXPECT_NEAR(curve().rowOf(curve().outputAt(in)), curve().rowOf(out), 1);
    }
  }
}

// Every column of the picture holds the curve's colour at the row its law
// gives, and the threshold line lies at the threshold's row.
TEST_F(CompressorEditor, CurvePixelsFollowTheStaticLaw) {
  set({{kThreshold, 0.5f}, {kRatio, 0.5f}, {kKnee, 0.25f}});
  editor.idle();
  screen->update();
  const gui::Rect r = curve().rect();
  const auto& image = screen->image();
  auto bright = [&](int x, int y) { return image.pixel(r.left + x, r.top + y).green >= 120; };
  const double threshold = thresholdFor(0.5f), knee = kneeFor(0.25f);
  const CurveShape law =
      curveShape(static_cast<float>(threshold), ratioFor(0.5f), static_cast<float>(knee));
  for (int x = 2; x < r.width() - 3; ++x) {
    const double v = -70.0 + (x - 2) * 80.0 / (r.height() - 4);
    const double out = v - curveReduction(static_cast<float>(v), law);
    const int row = 2 - static_cast<int>(std::trunc((out - 10.0) / (80.0 / (r.height() - 4))));
    EXPECT_TRUE(bright(x + 1, row) || bright(x + 1, row - 1) || bright(x + 1, row + 1))
        << "column " << x + 1 << " row " << row;
  }
  const int thresholdRow = curve().rowOf(threshold);
  EXPECT_EQ(image.pixel(r.left + 1, r.top + thresholdRow), CVemoCompressorCurve::kThresholdLine);
  EXPECT_EQ(image.pixel(r.left + 1, r.top + thresholdRow - 3), CVemoCompressorCurve::kBackground);
}

TEST_F(CompressorEditor, CurveReadsTheRendersSnapshotAndTheTargetsWhileStopped) {
  // Opened before any render: the targets of program 0 ("Mix Limiter").
  EXPECT_EQ(curve().settings().threshold, thresholdFor(0.8325f));
  EXPECT_EQ(curve().settings().ratio, 1000.0f);
  EXPECT_EQ(curve().settings().knee, 24.0f);
  EXPECT_TRUE(std::isnan(curve().dotLevel()));
  // The first block jumps to the program's values; then a change while the
  // render is stopped: the curve shows where it leads.
  render(0.5f, 1, 64);
  editor.idle();
  EXPECT_FLOAT_EQ(curve().settings().threshold, thresholdFor(0.8325f));
  effect->setParameter(kThreshold, 0.5f);
  editor.idle();
  EXPECT_EQ(curve().settings().threshold, -30.0f);
  // A short block moves the smoothed threshold only partway: the curve shows
  // the value in force, as the render published it, and the detector's dot.
  render(0.5f, 1, 64);
  editor.idle();
  const float smoothed = meters().threshold.load();
  EXPECT_GT(smoothed, -30.0f);
  EXPECT_LT(smoothed, thresholdFor(0.8325f));
  EXPECT_EQ(curve().settings().threshold, smoothed);
  EXPECT_NEAR(curve().dotLevel(), meters().detectorLevel.load(), curve().scale());  // a pixel
  // The render stops: the dot goes after a while, the curve stays.
  for (int i = 0; i < CVemoCompressorCurve::kDotIdles; ++i) editor.idle();
  EXPECT_TRUE(std::isnan(curve().dotLevel()));
  EXPECT_EQ(curve().settings().threshold, smoothed);
}

TEST_F(CompressorEditor, ReductionLightStaysOnThreeIdleCallsAfterTheLastReducingBlock) {
  auto& light = dynamic_cast<CVemoLed&>(*editor.control(kReductionLightTag));
  set({{kThreshold, 0.0f}, {kRatio, 1.0f}});
  render(0.5f, 2);
  for (int call = 1; call <= 3; ++call) {
    editor.idle();
    EXPECT_EQ(light.state(), 1) << "idle call " << call;  // 0.9, 0.81, 0.729
  }
  editor.idle();
  EXPECT_EQ(light.state(), 0);  // 0.656
  render(0.5f, 1);
  editor.idle();
  EXPECT_EQ(light.state(), 1);
  // A block without reduction clears the flag at once.
  set({{kThreshold, 1.0f}, {kKnee, 0.0f}});
  render(0.001f, 2);
  editor.idle();
  EXPECT_EQ(light.state(), 0);
}

TEST_F(CompressorEditor, ReopeningShowsTheCurrentValuesOnTheCurve) {
  editor.close();
  effect->setParameter(kRatio, 0.99f);
  effect->setParameter(kKnee, 0.5f);
  screen = editor.openOffscreen();
  EXPECT_EQ(curve().settings().ratio, 1000.0f);
  EXPECT_EQ(curve().settings().knee, 12.0f);
}

}  // namespace
}  // namespace vemo::effects::compressor
