// VemoFilter's parameter texts, the EnvStep step index and the factory bank.
#include <gtest/gtest.h>

#include <string>

#include "tests/effects/filter/filter_test_support.h"

namespace {

using namespace vemo::effects;
using namespace vemo::effects::filter;
using vemo::test::makeFilter;

// One expected display: the parameter index, the host value handed to setParameter and the exact
// text getParameterDisplay must then write.
struct DisplayCase {
  int index;
  float value;
  const char* text;
};

// Host values (EnvStep included: the frame stores trunc(v * 5.2)).
const DisplayCase kDisplayCases[] = {
    {kFilterType, 0.0f, "Low Pass"},
    {kFilterType, 0.32f, "Low Pass"},
    {kFilterType, 0.4f, "Band Pass"},
    {kFilterType, 0.5f, "Band Pass"},
    {kFilterType, 0.8f, "High Pass"},
    {kFilterType, 1.0f, "High Pass"},
    {kFilterFrequency, 0.0f, "33Hz"},
    {kFilterFrequency, 0.5f, "1351Hz"},
    {kFilterFrequency, 1.0f, "19956Hz"},
    {kFilterQ, 0.6485f, "0.65"},
    {kLfoFrequency, 1.0f, "on"},
    {kLfoFrequency, 0.999f, "off"},
    {kLfoQ, 1.0f, "on"},
    {kLfoQ, 0.0f, "off"},
    {kEnvAttack, 0.0f, "2ms"},
    {kEnvAttack, 1.0f, "2000ms"},
    {kEnvRelease, 0.0f, "10ms"},
    {kEnvRelease, 0.5f, "316ms"},
    {kEnvDepth, 0.0f, "-1.00"},
    {kEnvDepth, 0.5f, "0.00"},
    {kEnvDepth, 0.75f, "0.50"},
    {kEnvStep, 0.0f, "1/1"},
    {kEnvStep, 0.2f, "1/2"},
    {kEnvStep, 0.4f, "1/4"},
    {kEnvStep, 0.6f, "1/8"},
    {kEnvStep, 0.8f, "1/16"},
    {kEnvStep, 1.0f, "1/16"},
    {kLfoWave, 0.0f, "Sin"},
    {kLfoWave, 0.25f, "Square"},
    {kLfoWave, 0.5f, "Saw Down"},
    {kLfoWave, 0.75f, "Saw Up"},
    {kLfoWave, 0.9f, "S/H"},
    {kLfoRate, 0.0f, "25.00s"},
    {kLfoRate, 0.5f, "1.12s"},
    {kLfoRate, 1.0f, "0.05s"},
    {kLfoDepth, 0.01f, "0.01"},
    {kLfoSync, 1.0f, "on"},
    {kMix, 0.0f, "-1.00"},
    {kMix, 1.0f, "1.00"},
    {kLevel, 0.0f, "-15.0dB"},
    {kLevel, 0.5f, "0.0dB"},
    {kLevel, 1.0f, "15.0dB"},
    {kLfoLevel, 1.0f, "on"},
};

// All cases run on one plugin in table order, so each text must depend only on the value just set.
// The buffer starts zeroed, so a display that writes nothing compares as an empty string.
TEST(FilterParameters, DisplayTexts) {
  auto plugin = makeFilter();
  for (const DisplayCase& c : kDisplayCases) {
    plugin->setParameter(c.index, c.value);
    char text[vst::kTextBufferSize] = {};
    plugin->getParameterDisplay(c.index, text);
    EXPECT_STREQ(text, c.text) << "parameter " << c.index << " at " << c.value;
  }
}

TEST(FilterParameters, EnvStepStoresAStepIndex) {
  auto plugin = makeFilter();
  struct {
    float host;
    float stored;
  } const cases[] = {{0.0f, 0.0f}, {0.4f, 2.0f}, {0.9615f, 4.0f}, {0.9616f, 5.0f}, {1.0f, 5.0f}};
  for (const auto& c : cases) {
    plugin->setParameter(kEnvStep, c.host);
    // liveValues holds the stored form, the step index itself, not the host value.
    EXPECT_EQ(plugin->liveValues()[kEnvStep], c.stored) << c.host;
    EXPECT_FLOAT_EQ(plugin->getParameter(kEnvStep), c.stored / 5.0f) << c.host;
  }
}

// The index stored by one plugin must come out of another plugin's setChunk as the same step. The
// chunk bytes are copied into a string so that the second plugin reads from the test's own buffer.
TEST(FilterParameters, ProgramChunkKeepsEnvStepAsStored) {
  auto plugin = makeFilter();
  plugin->setParameter(kEnvStep, 0.4f);  // "1/4", stored 2
  void* data = nullptr;
  const int32_t size = plugin->getChunk(&data, true);
  const std::string bytes(static_cast<const char*>(data), static_cast<size_t>(size));
  auto other = makeFilter();
  // setChunk answers 1 when it takes the chunk.
  ASSERT_EQ(other->setChunk(const_cast<char*>(bytes.data()), size, true), 1);
  char text[vst::kTextBufferSize] = {};
  other->getParameterDisplay(kEnvStep, text);
  EXPECT_STREQ(text, "1/4");
}

// Only the first five programs carry names; the remaining eleven are named "-".
TEST(FilterFactoryBank, HoldsTheSixteenPrograms) {
  auto plugin = makeFilter();
  const char* const names[] = {"Random", "Wah Wah", "Tremolo", "Slow Rate", "Synth"};
  for (int p = 0; p < 16; ++p) {
    char name[vst::kTextBufferSize] = {};
    // Reading names by index leaves the current program where it is.
    ASSERT_TRUE(plugin->getProgramNameIndexed(0, p, name));
    EXPECT_STREQ(name, p < 5 ? names[p] : "-") << p;
  }
  // Program 0 is in force after construction; EnvStep travels as an index.
  EXPECT_EQ(plugin->liveValues()[kEnvStep], 1.0f);
  // Exact float equality holds because the bank value is stored unchanged and is not recomputed.
  EXPECT_EQ(plugin->liveValues()[kLfoDepth], 0.63f);
  // Program 4 ("Synth") stores EnvStep as index 2, which displays as "1/4".
  EXPECT_EQ(plugin->program(4).values[kEnvStep], 2.0f);
  EXPECT_EQ(plugin->program(4).values[kLfoDepth], 0.000468f);
  EXPECT_EQ(plugin->program(2).values[kLfoLevel], 1.0f);
  // An unnamed "-" program still holds values of its own.
  EXPECT_EQ(plugin->program(15).values[kFilterFrequency], 0.5f);
}

}  // namespace
