/*
 * Checks TempoMap's conversions from ticks to seconds and from seconds to quarters, and the tempo
 * in force, with changes given as a tick and microseconds per quarter and 120 BPM before any
 * change. It also checks that the last of several changes at one tick holds, and
 * TempoMap::constant.
 */
#include "tools/midifile/tempo_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using midifile::TempoChange;
using midifile::TempoMap;

TEST(TempoMap, TimesTicksThroughEachTempoAndBack) {
  // 120 BPM until beat 2, 60 BPM until beat 4, then 240 BPM.
  const std::vector<TempoChange> changes = {{960, 1'000'000.0}, {1920, 250'000.0}};
  const TempoMap map(480, changes);
  const struct {
    std::uint64_t tick;
    double seconds;
    double bpm;
  } points[] = {{0, 0.0, 120.0},   {240, 0.25, 120.0}, {960, 1.0, 60.0},
                {1200, 1.5, 60.0}, {1920, 3.0, 240.0}, {2400, 3.25, 240.0}};
  for (const auto& p : points) {
    EXPECT_DOUBLE_EQ(map.secondsAt(p.tick), p.seconds) << p.tick;
    EXPECT_DOUBLE_EQ(map.quartersAt(p.seconds), p.tick / 480.0) << p.tick;
    EXPECT_DOUBLE_EQ(map.bpmAt(p.seconds), p.bpm) << p.tick;
  }
  EXPECT_DOUBLE_EQ(map.quartersAt(-1.0), 0.0);
}

TEST(TempoMap, LastChangeAtATickHoldsAndConstantMapsKeepOneTempo) {
  const std::vector<TempoChange> changes = {
      {0, 1'000'000.0}, {0, 400'000.0}, {96, 800'000.0}, {96, 600'000.0}};
  const TempoMap map(96, changes);
  EXPECT_DOUBLE_EQ(map.secondsAt(96), 0.4);
  EXPECT_DOUBLE_EQ(map.secondsAt(192), 1.0);
  EXPECT_DOUBLE_EQ(map.bpmAt(0.5), 100.0);

  const TempoMap constant = TempoMap::constant(480, 90.0);
  // At 90 BPM a quarter is 2/3 s, so three quarters take 2 s.
  EXPECT_DOUBLE_EQ(constant.secondsAt(480 * 3), 2.0);
  EXPECT_DOUBLE_EQ(constant.bpmAt(100.0), 90.0);
}

}  // namespace
