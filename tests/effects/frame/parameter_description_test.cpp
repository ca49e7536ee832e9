// The parameter table's kinds: what each stores, shows and answers to the
// host, and which host value picks each label.
#include "effects/frame/parameter_description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace vemo::effects {
namespace {

void showPercent(float stored, char* text, size_t size) {
  std::snprintf(text, size, "%d%%", static_cast<int>(100.0f * stored));
}

constexpr const char* kShapes[] = {"Sine", "Square", "Saw"};
constexpr float kShapeBounds[] = {0.3f, 0.7f};
constexpr const char* kSteps[] = {"1/1", "1/2", "1/4"};

const ParameterDescription kContinuous = {"Depth", 0.5f, showPercent};
const ParameterDescription kSwitch = {"Sync", 0.0f, nullptr, ParameterKind::Switch};
const ParameterDescription kChoice = {"Shape", 0.0f,  nullptr, ParameterKind::Choice,
                                      {},      false, kShapes, kShapeBounds};
const ParameterDescription kStep = {"Step",       0.0f,  nullptr, ParameterKind::StepIndex,
                                    {4.2f, 4.0f}, false, kSteps};
const ParameterDescription kInert = {.name = "", .defaultValue = 0.5f, .inert = true};

std::string shown(const ParameterDescription& parameter, float stored) {
  char text[32] = "untouched";
  writeDisplay(parameter, stored, text, sizeof text);
  return text;
}

TEST(ParameterDescription, EachKindShowsItsValueOrItsLabel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const ParameterDescription* parameter;
    float stored;
    const char* text;
  } cases[] = {
      {&kContinuous, 0.25f, "25%"},
      // A switch is on only at exactly 1.
      {&kSwitch, 1.0f, "on"},
      {&kSwitch, 0.999f, "off"},
      {&kSwitch, 0.0f, "off"},
      // A choice below each bound shows that label, the last above them all.
      {&kChoice, 0.0f, "Sine"},
      {&kChoice, 0.2999f, "Sine"},
      {&kChoice, 0.3f, "Square"},
      {&kChoice, 0.7f, "Saw"},
      {&kChoice, 1.0f, "Saw"},
      // A step index beyond the labels shows the last; nothing odd reads outside.
      {&kStep, 0.0f, "1/1"},
      {&kStep, 2.0f, "1/4"},
      {&kStep, 4.0f, "1/4"},
      {&kStep, -1.0f, "1/1"},
      {&kStep, nan, "1/1"},
      {&kInert, 0.5f, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(*c.parameter, c.stored), c.text) << c.parameter->name << " at " << c.stored;
  }
}

TEST(ParameterDescription, TextIsCutToTheBufferAndTerminated) {
  char text[4] = {'x', 'x', 'x', 'x'};
  writeDisplay(kChoice, 0.5f, text, sizeof text);
  EXPECT_STREQ(text, "Squ");
}

TEST(ParameterDescription, OnlyAStepIndexStoresOtherThanTheHostValue) {
  EXPECT_EQ(storedFromHost(kStep, 0.5f), 2.0f);  // trunc(0.5 * 4.2)
  EXPECT_EQ(storedFromHost(kStep, 1.0f), 4.0f);
  EXPECT_EQ(hostFromStored(kStep, 2.0f), 0.5f);
  EXPECT_EQ(highestStored(kStep), 4.0f);
  for (const ParameterDescription* p : {&kContinuous, &kSwitch, &kChoice}) {
    EXPECT_EQ(storedFromHost(*p, 0.37f), 0.37f);
    EXPECT_EQ(hostFromStored(*p, 0.37f), 0.37f);
    EXPECT_EQ(highestStored(*p), 1.0f);
  }
}

// The value a selector position or a menu entry sends picks that label again.
TEST(ParameterDescription, TheHostValueOfEachLabelShowsThatLabel) {
  for (const ParameterDescription* p : {&kSwitch, &kChoice, &kStep}) {
    const auto labels = labelsOf(*p);
    ASSERT_FALSE(labels.empty()) << p->name;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
      const float stored = storedFromHost(*p, hostValueOfLabel(*p, i));
      EXPECT_EQ(labelIndex(*p, stored), i) << p->name;
      EXPECT_EQ(shown(*p, stored), labels[static_cast<size_t>(i)]) << p->name;
    }
  }
  EXPECT_EQ(hostValueOfLabel(kChoice, 1), 0.5f);
  EXPECT_TRUE(labelsOf(kContinuous).empty());
}

}  // namespace
}  // namespace vemo::effects
