// The limiter's editor drawn offscreen: the gain meter's step table and
// bisection, where its bars turn from unlit to lit in the picture, its idle
// decay and what a limiting render shows, and the knobs' own texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/frame/editor/vemo_editor.h"
#include "effects/limiter/limiter_dsp.h"
#include "effects/limiter/limiter_editor_layout.h"
#include "effects/limiter/limiter_gain_meter.h"
#include "effects/limiter/limiter_identity.h"
#include "platform/gui/offscreen.h"

namespace vemo::effects::limiter {
namespace {

using LimiterPlugin = EffectPlugin<LimiterDsp>;

intptr_t quietHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == vst::audioMasterVersion ? 2400 : 0;
}

class LimiterEditor : public testing::Test {
 protected:
  void SetUp() override {
    effect->setSampleRate(44100.0f);
    screen = editor.openOffscreen();
    ASSERT_NE(screen, nullptr);
  }
  CVemoVuLimiter& meter() { return dynamic_cast<CVemoVuLimiter&>(*editor.control(kGainMeterTag)); }
  LimiterMeters& meters() { return effect->dsp().meters(); }

  std::unique_ptr<LimiterPlugin> effect =
      std::make_unique<LimiterPlugin>(quietHost, kLimiterIdentity, nullptr);
  editor::VemoEditor editor{*effect, kEditorLayout};
  gui::OffscreenHost* screen = nullptr;
};

TEST(LimiterGainMeter, StepTableAndBisectionFindTheLargestStepAtOrAboveTheValue) {
  const auto& t = CVemoVuLimiter::steps();
  EXPECT_EQ(t[2], 32.0);
  EXPECT_EQ(t[11], 11.31);
  EXPECT_EQ(t[31], 1.12);
  EXPECT_EQ(t[32], 1.0);
  // The bisection against the definition, over a sweep of values.
  for (double v = 0.5; v < 60.0; v *= 1.0137) {
    int expected = 0;
    for (int n = 1; n <= 31; ++n) {
      if (t[n] >= static_cast<float>(v)) expected = n;
    }
    EXPECT_EQ(CVemoVuLimiter::stepOf(static_cast<float>(v)), expected) << v;
  }
  const struct {
    float value;
    int boundary;
  } cases[] = {{0.0f, 139},  {1.0f, 139},  {1.119f, 139}, {1.13f, 133}, {4.0f, 73},
               {11.30f, 19}, {11.32f, 13}, {1000.0f, 13}, {NAN, 139},   {INFINITY, 13}};
  for (const auto& c : cases) EXPECT_EQ(CVemoVuLimiter::boundaryOf(c.value), c.boundary) << c.value;
}

TEST_F(LimiterEditor, BarsAreLitFromTheirBoundaryToTheRightEnd) {
  // The idle call decays by 0.98 first: 4 / 0.98 shows as 4 (boundary 73).
  meters().left.set(4.0f / 0.98f);
  meters().right.set(0.5f);
  editor.idle();
  EXPECT_EQ(meter().boundary(0), 73);
  EXPECT_EQ(meter().boundary(1), 139);
  screen->update();
  auto bars = gui::Bitmap::fromResource("Vu.png");
  gui::Image reference(bars->width(), bars->height());
  {
    gui::DrawContext context(reference);
    context.drawBitmap(*bars, {0, 0, bars->width(), bars->height()});
  }
  const gui::Rect r = meter().rect();
  auto shown = [&](int x, int y) { return screen->image().pixel(r.left + x, r.top + y); };
  const int y = 6;  // inside the segments
  // Left bar: unlit row 44 up to the boundary, lit row 0 from it on.
  EXPECT_EQ(shown(72, y), reference.pixel(72, 44 + y));
  EXPECT_EQ(shown(73, y), reference.pixel(73, y));
  EXPECT_NE(reference.pixel(73, y), reference.pixel(73, 44 + y));
  // Right bar: one column lit (row 22), the rest unlit (row 66).
  EXPECT_EQ(shown(139, 22 + y), reference.pixel(139, 22 + y));
  EXPECT_EQ(shown(133, 22 + y), reference.pixel(133, 66 + y));
}

TEST_F(LimiterEditor, MetersFallAtIdleAndALimitingRenderLightsThem) {
  meters().left.set(4.0f);
  meters().right.set(NAN);  // a broken block does not stick
  editor.idle();
  EXPECT_EQ(meters().right.value(), 0.0f);
  for (int i = 0; i < 80; ++i) editor.idle();  // 4 × 0.98^80 < 1
  EXPECT_EQ(meter().boundary(0), 139);
  // Threshold 0 raises a 0.5 sine by 20 dB: the envelopes reach about 5.
  effect->setParameter(kThreshold, 0.0f);
  std::vector<float> in(512), outL(512), outR(512);
  for (size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * std::sin(0.05 * static_cast<double>(i));
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {outL.data(), outR.data()};
  effect->processReplacing(inputs, outputs, 512);
  editor.idle();
  EXPECT_LT(meter().boundary(0), 139 - 6 * 10);
  EXPECT_EQ(meter().boundary(0), meter().boundary(1));
}

}  // namespace
}  // namespace vemo::effects::limiter
