// VemoOverdrive: the square-root shaper, the shaper into the shared filter,
// the dry/wet and level laws and the parameter texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/frame/effect_plugin.h"
#include "effects/overdrive/drive_shaper.h"
#include "effects/overdrive/overdrive_dsp.h"
#include "effects/overdrive/overdrive_identity.h"
#include "tests/effects/resonant_filter/filter_reference.h"

namespace {

using namespace vemo::effects;
using namespace vemo::effects::overdrive;
using namespace vemo::test;

using OverdrivePlugin = EffectPlugin<OverdriveDsp>;

// Builds a plugin with no host callback at the given rate and sends each value as the host would,
// by index.
std::unique_ptr<OverdrivePlugin> overdriveWith(std::initializer_list<std::pair<int, float>> values,
                                               float rate = 44100.0f) {
  auto plugin = std::make_unique<OverdrivePlugin>(nullptr, kOverdriveIdentity, nullptr);
  plugin->setSampleRate(rate);
  for (const auto& [index, value] : values) plugin->setParameter(index, value);
  plugin->setProgram(plugin->getProgram());  // in force at once
  return plugin;
}

std::vector<float> run(OverdrivePlugin& plugin, const std::vector<float>& left,
                       const std::vector<float>& right, std::vector<float>* rightOut = nullptr) {
  std::vector<float> outL(left.size()), outR(left.size());
  // Renders in blocks of 256 with a shorter last block, so 4096 samples take sixteen full blocks
  // and 300 take one of 256 and one of 44.
  for (size_t start = 0; start < left.size(); start += 256) {
    const auto frames = static_cast<int32_t>(std::min<size_t>(256, left.size() - start));
    float* inputs[2] = {const_cast<float*>(left.data() + start),
                        const_cast<float*>(right.data() + start)};
    float* outputs[2] = {outL.data() + start, outR.data() + start};
    plugin.processReplacing(inputs, outputs, frames);
  }
  // The right channel is copied out only when asked for; the left one is always returned.
  if (rightOut != nullptr) *rightOut = outR;
  return outL;
}

struct ShapeCase {
  float drive;
  float input;
  double expected;
};

TEST(DriveShaper, BendsBeyondTheKneeAndKeepsFullScale) {
  // The knee sits at 1/D, with D = 1000^drive. Below it the input is raised by sqrt(D), and above
  // it the output is sqrt(|x|) scaled back down by sqrt(D). At drive 1, 0.0001 becomes 0.0001 *
  // 31.62 = 0.00316.
  const ShapeCase cases[] = {
      {0.0f, 2.0f, std::sqrt(2.0)},  // beyond the knee at no drive
      {0.0f, 0.5f, 0.5},             // linear within +/-1
      {0.0f, 9.0f, 3.0},
      {1.0f, 1.0f, 1.0},                         // full scale stays full scale
      {1.0f, 0.001f, 1.0 / std::sqrt(1000.0)},   // quiet input at the knee
      {1.0f, 0.0001f, 0.1 / std::sqrt(1000.0)},  // quieter: linear, raised by sqrt(D)
      {0.5f, 0.01f, 0.01 * std::pow(1000.0, 0.25)},
      {0.5f, 0.5f, std::sqrt(0.5 * std::pow(1000.0, 0.5)) / std::pow(1000.0, 0.25)},
  };
  for (const ShapeCase& c : cases) {
    DriveShaper shaper;
    shaper.setDrive(c.drive);
    // The tolerance is 1e-6 absolute for results up to 1, and relative to the expected value above
    // that.
    EXPECT_NEAR(shaper.shape(c.input), c.expected, 1e-6 * std::max(1.0, c.expected))
        << c.drive << ", " << c.input;
    // The shaper must be exactly odd, so negative half-waves mirror positive ones bit for bit.
    EXPECT_EQ(shaper.shape(-c.input), -shaper.shape(c.input)) << "symmetry at " << c.input;
  }
}

// At no drive with the cutoff at the top, a steady 2.0 comes out at
// sqrt(2): the low-pass passes DC unchanged.
TEST(OverdriveSignal, ShapesASteadyInputBeforeTheFilter) {
  auto plugin = overdriveWith({{kOverDrive, 0.0f},
                               {kFilterFrequency, 1.0f},
                               {kFilterType, 0.0f},
                               {kMix, 1.0f},
                               {kLevel, 0.5f}});
  std::vector<float> right;
  // Opposite signs on the two sides check that each channel is shaped on its own and keeps its
  // sign.
  const std::vector<float> left =
      run(*plugin, std::vector<float>(4096, 2.0f), std::vector<float>(4096, -2.0f), &right);
  EXPECT_NEAR(left.back(), std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(right.back(), -std::sqrt(2.0f), 1e-5f);
}

TEST(OverdriveSignal, FilterAtTheTopOfItsRangeAndQOne) {
  for (const float rate : {44100.0f, 96000.0f}) {
    auto plugin = overdriveWith(
        {{kOverDrive, 0.0f}, {kFilterFrequency, 1.0f}, {kFilterQ, 0.5f}, {kMix, 1.0f}}, rate);
    for (const double tone : {5000.0, 15000.0, 19000.0}) {
      const double frequency = snapToWindow(tone, rate);
      const std::vector<float> input =
          sineWave(frequency, rate, 0.25, 2 * kWindow);  // linear region
      const std::vector<float> output = run(*plugin, input, input);
      // The expected amplitude is the 0.25 input times the square of the cookbook low-pass
      // magnitude at 19957 Hz and Q 1, checked to within 1%.
      const double expected =
          0.25 *
          std::pow(cookbookMagnitude(ReferenceType::LowPass, 19957.0, 1.0, frequency, rate), 2.0);
      EXPECT_NEAR(toneAmplitude(output, kWindow, frequency, rate) / expected, 1.0, 0.01)
          << tone << " Hz at " << rate;
    }
  }
}

TEST(OverdriveSignal, MixZeroGivesTheDryInputAtTheOutputGain) {
  const std::vector<float> input = sineWave(440.0, 44100.0, 0.9, 4096);
  for (const float level : {0.5f, 0.75f}) {
    auto plugin = overdriveWith({{kOverDrive, 1.0f}, {kMix, 0.0f}, {kLevel, level}});
    const std::vector<float> output = run(*plugin, input, input);
    // The output gain is 32^(level - 0.5): level 0.5 gives 1 and level 0.75 gives 32^0.25, about
    // 2.378. Level 0 gives 1/sqrt(32), the -15.0 dB that DisplayTexts expects.
    const float gain = std::pow(32.0f, level - 0.5f);
    // With mix at 0, the full drive must not reach the output: every sample is the dry input times
    // the gain.
    for (size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(output[i], gain * input[i], 1e-6f) << i;
  }
}

TEST(OverdriveSignal, DriveFollowsTheKnobAtTheNextSample) {
  auto plugin = overdriveWith({{kOverDrive, 0.0f}, {kMix, 1.0f}, {kFilterFrequency, 1.0f}});
  const std::vector<float> quiet(4096, 0.01f);
  // At drive 0, the steady 0.01 lies inside the linear region and passes unchanged.
  EXPECT_NEAR(run(*plugin, quiet, quiet).back(), 0.01f, 1e-6f);
  plugin->setParameter(kOverDrive, 1.0f);  // no smoothing: D = 1000, n = sqrt(1000)
  // At drive 1, the quiet input is raised by sqrt(1000): sqrt(10) / 31.62 = 0.1, ten times the
  // input.
  EXPECT_NEAR(run(*plugin, quiet, quiet).back(), std::sqrt(0.01f * 1000.0f) / std::sqrt(1000.0f),
              1e-5f);
}

TEST(OverdriveParameters, DisplayTexts) {
  struct {
    int index;
    float value;
    const char* text;
  } const cases[] = {
      {kOverDrive, 0.5f, "50%"},        {kOverDrive, 1.0f, "100%"},
      {kOverDrive, 0.0f, "0%"},         {kFilterType, 0.4f, "Band Pass"},
      {kFilterType, 0.7f, "High Pass"}, {kFilterFrequency, 1.0f, "19956Hz"},
      {kFilterQ, 0.5f, "0.50"},         {kMix, 1.0f, "1.00"},
      {kMix, 0.25f, "-0.50"},           {kLevel, 0.0f, "-15.0dB"},
  };
  // All cases share one plugin. Each case sets its own index just before reading it back, so the
  // order of the cases does not change the texts.
  auto plugin = overdriveWith({});
  for (const auto& c : cases) {
    plugin->setParameter(c.index, c.value);
    char text[vst::kTextBufferSize] = {};
    plugin->getParameterDisplay(c.index, text);
    // Mix shows the knob mapped onto -1..1, so 0.25 reads -0.50. The filter type shows a label
    // picked by range, so 0.4 reads Band Pass and 0.7 reads High Pass.
    EXPECT_STREQ(text, c.text) << c.index << " at " << c.value;
  }
}

}  // namespace
