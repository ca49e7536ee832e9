// The knob's drag law alone: vertical and rotary drags, the detent band,
// the ends of the range.
#include "effects/frame/editor/knob_law.h"

#include <gtest/gtest.h>

namespace vemo::effects::editor {
namespace {

TEST(KnobLaw, FiftyPixelsUpTurnsOneRadianAboutSixteenPercentWithoutDetent) {
  KnobLaw law;
  law.press({0, 0}, 0.2f);
  ASSERT_EQ(law.mode(), KnobLaw::Mode::Vertical);
  const float value = law.move({0, -50}, 0.2f);
  EXPECT_NEAR(value - 0.2f, 1.0f / KnobLaw::kTwoPi, 1e-5f);  // 0.159
  EXPECT_NEAR(law.move({0, 0}, value), 0.2f, 1e-5f);         // and back down
}

TEST(KnobLaw, PressFarFromTheCentreTurnsWithThePointer) {
  KnobLaw law;
  law.press({20, 0}, 0.5f);
  ASSERT_EQ(law.mode(), KnobLaw::Mode::Rotary);
  // An eighth of a turn clockwise on screen (y grows downward) is 45° × 4/3.
  const float value = law.move({20, 20}, 0.5f);
  EXPECT_NEAR(value - 0.5f, (KnobLaw::kPi / 4.0f * 4.0f / 3.0f) / KnobLaw::kTwoPi, 1e-4f);
  // Exactly at 8 pixels the drag is rotary; within, vertical.
  law.press({8, 0}, 0.5f);
  EXPECT_EQ(law.mode(), KnobLaw::Mode::Rotary);
  law.press({7, 3}, 0.5f);
  EXPECT_EQ(law.mode(), KnobLaw::Mode::Vertical);
}

TEST(KnobLaw, RestsAtTheDetentOverTwentyDegrees) {
  KnobLaw law(0.5f);
  law.press({0, 0}, 0.5f);
  // 10° is 8.7 pixels: 8 pixels either way stays at the detent.
  EXPECT_EQ(law.move({0, -8}, 0.5f), 0.5f);
  EXPECT_EQ(law.move({0, 8}, 0.5f), 0.5f);
  // Past the band the value moves on from the detent, without a jump.
  const float above = law.move({0, -12}, 0.5f);
  EXPECT_GT(above, 0.5f);
  EXPECT_LT(above, 0.515f);
  const float below = law.move({0, 12}, above);
  EXPECT_LT(below, 0.5f);
  EXPECT_GT(below, 0.485f);
  // A full turn still covers the range.
  law.press({0, 0}, 0.0f);
  EXPECT_EQ(law.move({0, -400}, 0.0f), 1.0f);
}

TEST(KnobLaw, AtTheEndTheKnobWaitsForThePointerToComeBack) {
  KnobLaw law;
  law.press({0, 0}, 1.0f);
  EXPECT_EQ(law.move({0, -30}, 1.0f), 1.0f);  // beyond the top
  EXPECT_EQ(law.move({0, -10}, 1.0f), 1.0f);  // still above where it stopped
  EXPECT_LT(law.move({0, 5}, 1.0f), 1.0f);    // below it: moves at once
}

TEST(KnobLaw, ShiftDragsTenTimesFiner) {
  KnobLaw law;
  law.press({0, 0}, 0.0f);
  EXPECT_NEAR(law.move({0, -50}, 0.0f, true), 0.1f / KnobLaw::kTwoPi, 1e-5f);
}

}  // namespace
}  // namespace vemo::effects::editor
