// The pattern store: resets, copies, the track menu and rotation.
#include <gtest/gtest.h>

#include <memory>

#include "drum/sequencer/pattern_editing.h"
#include "drum/sequencer/pattern_store.h"

namespace vemo::drum {
namespace {

// Each test gets its own store on the heap and its own range table; note sets velocity, hold and
// fill of one step together, and scribble puts non-default values everywhere, so a test can see
// which fields a reset or an edit changes.
class PatternStoreTest : public ::testing::Test {
 protected:
  PatternStore& store() { return *store_; }
  void note(int track, int pattern, int step, float velocity, float hold = 0.0f,
            float fill = 0.0f) {
    store().velocity[track][pattern][step] = velocity;
    store().hold[track][pattern][step] = hold;
    store().fill[track][pattern][step] = fill;
  }
  // Velocities of steps 0..count-1 of one track and pattern.
  std::vector<float> velocities(int track, int pattern, int count = kStepsPerPattern) const {
    std::vector<float> out;
    for (int s = 0; s < count; ++s) out.push_back(store_->velocity[track][pattern][s]);
    return out;
  }
  // Writes something into every field of every track slot.
  void scribble() {
    // All kPatternTrackSlots slots are written, including those past the tracks in use, so tests
    // can check those are left alone; step 3 of each pattern and step 7 of each random layer carry
    // the marks.
    for (int t = 0; t < kPatternTrackSlots; ++t) {
      for (int p = 0; p < kPatternCount; ++p) {
        note(t, p, 3, 50.0f, 2.0f, 1.0f);
        store().patternRange[t][p].store({1.0f, 2.0f, 3.0f});
      }
      store().randomLayer[t][7].active = 1;
      store().randomLayer[t][7].velocity = 30.0f;
      ranges.set(t, {4.0f, 5.0f, 1.0f});
    }
    for (int p = 0; p < kPatternCount; ++p) {
      store().length[p] = 32;
      store().inChain[p] = 1;
    }
    SequencerSettings& s = store().settings;
    s.selectedPattern = 9;
    s.playOrder = kPlayRandom;
    s.swing = 40;
    s.fillAttenuation = 100;
    s.randomAuto = s.randomPerPattern = s.randomGraphShown = 1;
    s.graph[kGraphB].bottom = 0.7f;
    s.playSwitch = 0;
    s.internalTempo = 90;
  }

  std::unique_ptr<PatternStore> store_ = std::make_unique<PatternStore>();
  TrackRandomRangeTable ranges;
};

TEST_F(PatternStoreTest, FullResetAndNewPatternsDifferInPlayOrderAndTransport) {
  scribble();
  resetSequencerState(store(), ranges);
  const SequencerSettings& s = store().settings;
  EXPECT_EQ(s.playOrder.load(), kPlayChain);
  EXPECT_EQ(s.playSwitch.load(), 1);
  EXPECT_EQ(s.internalTempo.load(), 120);
  for (int t = 0; t < kPatternTrackSlots; ++t) {
    EXPECT_EQ(store().velocity[t][5][3].load(), 0.0f);
    // Hold resets to 1, not to 0 as velocity does.
    EXPECT_EQ(store().hold[t][5][3].load(), 1.0f);
    EXPECT_EQ(store().randomLayer[t][7].velocity.load(), 0.0f);
    EXPECT_EQ(ranges.get(t), RandomRange{});
  }

  // Scribbled again so newPatterns starts from the same filled state the full reset did.
  scribble();
  newPatterns(store(), ranges);
  EXPECT_EQ(s.playOrder.load(), kPlayLoop);
  EXPECT_EQ(s.playSwitch.load(), 0);  // untouched
  EXPECT_EQ(s.internalTempo.load(), 90);
  EXPECT_EQ(s.selectedPattern.load(), 0);
  EXPECT_EQ(s.swing.load(), 0);
  EXPECT_EQ(s.fillAttenuation.load(), 64);
  EXPECT_EQ(s.randomAuto.load() + s.randomPerPattern.load() + s.randomGraphShown.load(), 0);
  EXPECT_EQ(s.graph[kGraphB].bottom.load(), 0.0f);
  // Back to 16 steps from scribble's 32, and out of the chain.
  EXPECT_EQ(store().length[4].load(), 16);
  EXPECT_EQ(store().inChain[4].load(), 0);
  EXPECT_EQ(store().velocity[11][4][3].load(), 0.0f);
  EXPECT_EQ(store().patternRange[11][4].load(), RandomRange{});
  EXPECT_EQ(ranges.get(11), RandomRange{});
  // The random layer loses its flags only.
  EXPECT_EQ(store().randomLayer[11][7].active.load(), 0);
  EXPECT_EQ(store().randomLayer[11][7].velocity.load(), 30.0f);
  // Slots beyond the 12 tracks in use are left alone.
  EXPECT_EQ(store().velocity[12][4][3].load(), 50.0f);
  EXPECT_EQ(ranges.get(12), (RandomRange{4.0f, 5.0f, 1.0f}));
}

// With trackCount 8, the edits below include ones naming track 9, yet slots 8 and up keep
// scribble's step, random flag and range, while track 7, in use, is cleared.
TEST_F(PatternStoreTest, With8TracksTheOtherSlotsAreNeverEdited) {
  store().trackCount = 8;
  scribble();
  newPatterns(store(), ranges);
  resetPattern(store(), 3);
  cleanTrackPattern(store(), 9, 3);
  copyTrack(store(), ranges, 0, 9);
  copyTrack(store(), ranges, 9, 0);
  copyPattern(store(), 0, 3);
  for (int t = 8; t < kPatternTrackSlots; ++t) {
    EXPECT_EQ(store().velocity[t][3][3].load(), 50.0f) << t;
    EXPECT_EQ(store().randomLayer[t][7].active.load(), 1) << t;
    EXPECT_EQ(store().patternRange[t][3].load(), (RandomRange{1.0f, 2.0f, 3.0f})) << t;
  }
  EXPECT_EQ(store().velocity[7][3][3].load(), 0.0f);
}

// The cut is at 5: 4.99 and -3 are cleared like 0 to 4, while 5, 6 and 127 stay.
TEST_F(PatternStoreTest, CleanRemovesNotesBelowVelocity5) {
  const float given[] = {0.0f, 1.0f, 4.0f, 4.99f, 5.0f, 6.0f, 127.0f, -3.0f};
  for (int s = 0; s < 8; ++s) {
    note(2, 1, s, given[s], 2.0f, 1.0f);
    store().randomLayer[2][s].active = 1;
  }
  cleanTrackPattern(store(), 2, 1);
  EXPECT_EQ(velocities(2, 1, 8),
            (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 6.0f, 127.0f, 0.0f}));
  EXPECT_EQ(store().hold[2][1][1].load(), 1.0f);  // cleared
  EXPECT_EQ(store().fill[2][1][1].load(), 0.0f);
  EXPECT_EQ(store().fill[2][1][4].load(), 1.0f);  // kept whole
  // The random layer is indexed by step here: step 1's note was cleared and its flag with it,
  // while step 4 kept both.
  EXPECT_EQ(store().randomLayer[2][1].active.load(), 0);
  EXPECT_EQ(store().randomLayer[2][4].active.load(), 1);
}

// Only track 4 of pattern 2 loses its notes; the random flag goes because the layer is held per
// track, not per pattern, while that pattern's range stays.
TEST_F(PatternStoreTest, ResetPatternClearsOnePatternAndTheRandomFlags) {
  scribble();
  resetTrackPattern(store(), 4, 2);
  EXPECT_EQ(store().velocity[4][2][3].load(), 0.0f);
  EXPECT_EQ(store().velocity[4][1][3].load(), 50.0f);
  EXPECT_EQ(store().velocity[5][2][3].load(), 50.0f);
  EXPECT_EQ(store().randomLayer[4][7].active.load(), 0);
  EXPECT_EQ(store().patternRange[4][2].load(), (RandomRange{1.0f, 2.0f, 3.0f}));
}

TEST_F(PatternStoreTest, CopiesCarryStepsRangesAndLengthButNotTheChainFlag) {
  note(1, 2, 10, 80.0f, 2.0f, 3.0f);
  store().patternRange[1][2].store({2.0f, 4.0f, 1.0f});
  store().length[2] = 48;
  store().inChain[2] = 1;
  copyPattern(store(), 2, 6);
  EXPECT_EQ(store().velocity[1][6][10].load(), 80.0f);
  EXPECT_EQ(store().hold[1][6][10].load(), 2.0f);
  EXPECT_EQ(store().fill[1][6][10].load(), 3.0f);
  EXPECT_EQ(store().patternRange[1][6].load(), (RandomRange{2.0f, 4.0f, 1.0f}));
  EXPECT_EQ(store().length[6].load(), 48);
  EXPECT_EQ(store().inChain[6].load(), 0);

  ranges.set(1, {3.0f, 3.0f, 2.0f});
  TrackClipboard clipboard;
  // Pasting before anything was copied fails.
  EXPECT_FALSE(clipboard.paste(store(), ranges, 5));
  // The clipboard takes every pattern of track 1, so the paste into track 5 brings pattern 2's
  // step, pattern 6's range and track 1's own range.
  clipboard.copy(store(), 1);
  EXPECT_TRUE(clipboard.paste(store(), ranges, 5));
  EXPECT_EQ(store().velocity[5][2][10].load(), 80.0f);
  EXPECT_EQ(store().patternRange[5][6].load(), (RandomRange{2.0f, 4.0f, 1.0f}));
  EXPECT_EQ(ranges.get(5), (RandomRange{3.0f, 3.0f, 2.0f}));
}

TEST_F(PatternStoreTest, DuplicateMeasuresCopyTheFirstMeasuresOfThePage) {
  store().settings.selectedPattern = 3;
  for (int s = 32; s < 36; ++s) note(0, 3, s, static_cast<float>(s), 1.5f, 2.0f);
  // Steps 32..35, the page's first measure, are repeated over 36..47; step 48, on the next page,
  // stays empty.
  duplicateFirstMeasure(store(), 0, 2);  // page 2: steps 32..47
  for (int i = 1; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(store().velocity[0][3][32 + 4 * i + k].load(), static_cast<float>(32 + k));
      EXPECT_EQ(store().fill[0][3][32 + 4 * i + k].load(), 2.0f);
    }
  }
  EXPECT_EQ(store().velocity[0][3][48].load(), 0.0f);

  for (int s = 0; s < 8; ++s) note(1, 3, s, static_cast<float>(s + 1));
  duplicateFirstTwoMeasures(store(), 1, 0);
  EXPECT_EQ(velocities(1, 3, 17),
            (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0}));
  // Page 4 would start past the 64 steps, so nothing is written.
  duplicateFirstMeasure(store(), 1, 4);  // no page 4
  EXPECT_EQ(store().velocity[1][3][63].load(), 0.0f);
}

TEST_F(PatternStoreTest, CopyStepsKeepsWithinThePattern) {
  for (int s = 0; s < kStepsPerPattern; ++s) note(0, 0, s, static_cast<float>(s + 1));
  // The source is cut to 60..63 and lands on 0..3, giving 61..64; step 4 keeps its own 5.
  copySteps(store(), 0, 0, 60, 70, 0);  // only 60..63 exist
  EXPECT_EQ(velocities(0, 0, 5), (std::vector<float>{61, 62, 63, 64, 5}));
  // Steps keep their offset from the source start: -2 and -1 fall away, and 0 and 1, which hold 61
  // and 62 after the first copy, land on 12 and 13, while step 11 keeps its 12.
  copySteps(store(), 0, 0, -2, 1, 10);  // steps 0 and 1 land on 12 and 13
  EXPECT_EQ(store().velocity[0][0][11].load(), 12.0f);
  EXPECT_EQ(store().velocity[0][0][12].load(), 61.0f);
  EXPECT_EQ(store().velocity[0][0][13].load(), 62.0f);
  copySteps(store(), 0, 0, 0, 3, 62);  // 0, 1 fit; 2, 3 would pass the end
  EXPECT_EQ(store().velocity[0][0][62].load(), 61.0f);
  EXPECT_EQ(store().velocity[0][0][63].load(), 62.0f);
}

// With length 4 only steps 0..3 turn: left gives 2,3,4,1 with hold and fill moving with each note,
// and two turns right give 4,1,2,3; steps 4 and 5 never move.
TEST_F(PatternStoreTest, RotationTurnsTheStepsWithinThePatternLength) {
  store().length[0] = 4;
  for (int s = 0; s < 6; ++s) {
    note(0, 0, s, static_cast<float>(s + 1), 0.5f * static_cast<float>(s), static_cast<float>(s));
  }
  rotateLeft(store());
  EXPECT_EQ(velocities(0, 0, 6), (std::vector<float>{2, 3, 4, 1, 5, 6}));
  EXPECT_EQ(store().hold[0][0][3].load(), 0.0f);
  EXPECT_EQ(store().fill[0][0][0].load(), 1.0f);
  rotateRight(store());
  rotateRight(store());
  EXPECT_EQ(velocities(0, 0, 6), (std::vector<float>{4, 1, 2, 3, 5, 6}));
}

// Reads clamp rather than trust the stored values: pattern 40 reads as 15, length 0 as 1, length
// 1000 as 64, and an index of -1 gets 16.
TEST_F(PatternStoreTest, ReadersHoldTheInvariantsWhateverWasWritten) {
  store().settings.selectedPattern = 40;
  store().length[3] = 0;
  store().length[4] = 1000;
  EXPECT_EQ(store().selectedPattern(), 15);
  EXPECT_EQ(store().lengthOf(3), 1);
  EXPECT_EQ(store().lengthOf(4), 64);
  EXPECT_EQ(store().lengthOf(-1), 16);
}

}  // namespace
}  // namespace vemo::drum
