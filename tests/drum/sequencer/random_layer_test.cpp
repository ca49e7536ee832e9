// The random layer: generation from the runtime's generator, the density
// ranges, commit and clear, and the random graph's bands.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "drum/sequencer/random_graph.h"
#include "drum/sequencer/random_layer.h"

namespace vemo::drum {
namespace {

// Fixture that gives each test its own PatternStore, range table and generator, so every test
// draws from the generator's first state.
class RandomLayerTest : public ::testing::Test {
 protected:
  // Resets the store and the range table together, so no ranges, pattern ranges or graph
  // rectangles carry over between tests.
  void SetUp() override { resetSequencerState(store(), ranges); }
  PatternStore& store() { return *store_; }

  // Sums the atomic active flags over the track's whole random-layer row, so the result is the
  // number of steps holding a random note.
  int activeNotes(int track) const {
    int count = 0;
    for (const RandomNote& note : store_->randomLayer[track]) count += note.active.load();
    return count;
  }

  std::unique_ptr<PatternStore> store_ = std::make_unique<PatternStore>();
  TrackRandomRangeTable ranges;
  CrtRandom random;  // a fresh runtime state, as on a new thread
};

TEST_F(RandomLayerTest, DrawsFollowTheRuntimeSequence) {
  // rand() from its first state gives 41, 18467, 6334, 26500: position
  // 41 % 16 = 9, velocity 18467 % 128 = 35, hold (6334 % 16 + 1) / 4 = 3.75,
  // fill 26500 % 1 = 0.
  generateRandomLayer(store(), ranges, 0, 1.0f / 16.0f, random);
  EXPECT_EQ(activeNotes(0), 1);
  const RandomNote& note = store().randomLayer[0][9];
  EXPECT_EQ(note.active.load(), 1);
  EXPECT_EQ(note.velocity.load(), 35.0f);
  EXPECT_EQ(note.hold.load(), 3.75f);
  EXPECT_EQ(note.fill.load(), 0.0f);
  EXPECT_EQ(random.next(), 19169);  // exactly four draws were taken
}

// Each case lists the note counts that 400 regenerations of track 3 must produce, no more and no
// fewer. With endpoints 2 and 5, every count from code 2's 2 notes to code 5's 8 notes appears.
// Reversed endpoints give only the minimum's count (5 gives 8). A minimum of -1 with maximum 3
// gives only code 3's 4 notes.
TEST_F(RandomLayerTest, TheRangeGivesTheNoteCountPer16Steps) {
  struct Case {
    float minimum, maximum;
    std::set<int> counts;
  };
  const std::vector<Case> cases = {
      {-1.0f, 3.0f, {4}},
      {2.0f, 5.0f, {2, 3, 4, 5, 6, 7, 8}},
      {5.0f, 2.0f, {8}},
      {-1.0f, -1.0f, {0}},
      {7.0f, 9.0f, {0}},                  // codes beyond 6 mean none
      {5.85f, 6.5f, {8, 9, 10, 11, 12}},  // fractions are truncated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.minimum << ".." << c.maximum);
    // The third field is the maximum fill. It is 0 here, so only the note counts vary.
    ranges.set(3, {c.minimum, c.maximum, 0.0f});
    std::set<int> seen;
    // The set comparison fails both on an unexpected count and on a listed count that is never
    // drawn.
    for (int i = 0; i < 400; ++i) {
      randomizeTrack(store(), ranges, 3, random);
      seen.insert(activeNotes(3));
    }
    EXPECT_EQ(seen, c.counts);
  }
}

TEST_F(RandomLayerTest, RandomNotesOnlyTakeEmptyStepsAndCommittingKeepsThePattern) {
  // Every even step of pattern 0 on track 0 gets a pattern note, which leaves only the eight odd
  // steps free for the random layer.
  for (int s = 0; s < 16; s += 2) store().velocity[0][0][s] = 90.0f;
  generateRandomLayer(store(), ranges, 0, 1.0f, random);  // 16 wanted, 8 free
  EXPECT_EQ(activeNotes(0), 8);
  for (int s = 0; s < 16; s += 2) EXPECT_EQ(store().randomLayer[0][s].active.load(), 0) << s;

  // Committing writes the active random notes into the pattern arrays and empties the layer. The
  // count drops to 0, and the odd steps gain a velocity and hold while the even steps keep 90.
  commitRandomLayers(store());
  EXPECT_EQ(activeNotes(0), 0);
  for (int s = 0; s < 16; ++s) {
    const float velocity = store().velocity[0][0][s];
    if (s % 2 == 0) {
      EXPECT_EQ(velocity, 90.0f) << s;
    } else {
      // The random values come from the draws, so only their lower bounds are checked.
      EXPECT_GE(velocity, 1.0f) << s;
      EXPECT_GE(store().hold[0][0][s].load(), 0.25f) << s;
    }
  }
  generateRandomLayer(store(), ranges, 0, 1.0f, random);  // now full
  EXPECT_EQ(activeNotes(0), 0);
}

TEST_F(RandomLayerTest, FillsComeFromZeroToTheMaximumFill) {
  // Twelve notes per run (code 6 at both ends) over 50 runs collect every fill drawn. A negative
  // maximum behaves like a zero maximum and yields only fill 0.
  for (float maximum : {0.0f, 3.0f, -2.0f}) {
    SCOPED_TRACE(maximum);
    ranges.set(0, {6.0f, 6.0f, maximum});
    std::set<float> fills;
    for (int i = 0; i < 50; ++i) {
      randomizeTrack(store(), ranges, 0, random);
      for (const RandomNote& note : store().randomLayer[0]) {
        if (note.active.load() != 0) fills.insert(note.fill.load());
      }
    }
    const std::set<float> expected =
        maximum == 3.0f ? std::set<float>{0, 1, 2, 3} : std::set<float>{0};
    EXPECT_EQ(fills, expected);
  }
}

// With randomPerPattern off, the track's range table gives 12 notes. With it on,
// patternRange[track][selectedPattern] is read instead, so pattern 4's range gives 1 note.
TEST_F(RandomLayerTest, RandomPerPatternReadsTheSelectedPatternsRange) {
  ranges.set(0, {6.0f, 6.0f, 0.0f});                     // 12 notes
  store().patternRange[0][4].store({1.0f, 1.0f, 0.0f});  // 1 note
  store().settings.selectedPattern = 4;
  randomizeTrack(store(), ranges, 0, random);
  EXPECT_EQ(activeNotes(0), 12);
  store().settings.randomPerPattern = 1;
  randomizeTrack(store(), ranges, 0, random);
  EXPECT_EQ(activeNotes(0), 1);
}

TEST_F(RandomLayerTest, PatternRandomCodesAndTheLengthOfTheSelectedPattern) {
  // Notes per 16 steps for codes 0 to 7 at the default length. Code 7 gives none, like every code
  // beyond 6.
  const int notes[] = {0, 1, 2, 4, 6, 8, 12, 0};
  for (int code = 0; code <= 7; ++code) {
    setPatternRandom(store(), ranges, 1, code, random);
    EXPECT_EQ(activeNotes(1), notes[code]) << code;
  }
  // length is indexed by pattern. Pattern 0 is the selected one after reset, and track 1's count
  // follows its length: code 3 gives 4 notes per 16 steps, so 8 over 32.
  store().length[0] = 32;  // twice the steps: twice the notes
  setPatternRandom(store(), ranges, 1, 3, random);
  EXPECT_EQ(activeNotes(1), 8);
}

TEST_F(RandomLayerTest, ClearingKeepsTheFillsAndOnlyTouchesTracksInUse) {
  // A trackCount of 8 puts track 9 outside the tracks in use and track 0 inside. Both get an
  // active note with velocity 60 and fill 2.
  store().trackCount = 8;
  for (int t : {0, 9}) {
    RandomNote& note = store().randomLayer[t][5];
    note.active = 1;
    note.velocity = 60.0f;
    note.fill = 2.0f;
  }
  // Clearing zeroes active and velocity on tracks in use but leaves fill as it was.
  clearRandomLayers(store());
  const RandomNote& cleared = store().randomLayer[0][5];
  EXPECT_EQ(cleared.active.load(), 0);
  EXPECT_EQ(cleared.velocity.load(), 0.0f);
  EXPECT_EQ(cleared.fill.load(), 2.0f);
  EXPECT_EQ(store().randomLayer[9][5].active.load(), 1);  // not in use
  generateRandomLayer(store(), ranges, 9, 1.0f, random);  // ignored: would clear it
  EXPECT_EQ(store().randomLayer[9][5].active.load(), 1);
}

TEST(RandomGraph, BandsOfTracksFor8And12Tracks) {
  struct Case {
    int tracks;
    float top, bottom;
    int first, last;
  };
  const std::vector<Case> cases = {
      {12, 0.0f, 1.0f, 0, 11}, {12, 0.5f, 1.0f, 5, 11},  // 0.5 × 12 × 0.95 = 5.7
      {8, 0.0f, 1.0f, 0, 7},   {8, 0.5f, 1.0f, 3, 7},    // 3.8
      {12, 0.1f, 0.3f, 1, 3},  {8, 0.25f, 0.26f, 1, 1},
  };
  for (const Case& c : cases) {
    const TrackBand band = graphBand(c.top, c.bottom, c.tracks);
    EXPECT_EQ(band.first, c.first) << c.tracks << " " << c.top;
    EXPECT_EQ(band.last, c.last) << c.tracks << " " << c.bottom;
  }
}

// Writes the four edges of graph rectangle `which` into the store's settings, where
// applyRandomGraph reads them.
class RandomGraphTest : public RandomLayerTest {
 protected:
  void rectangle(int which, float left, float right, float top, float bottom) {
    GraphRectangle& r = store().settings.graph[which];
    r.left = left;
    r.right = right;
    r.top = top;
    r.bottom = bottom;
  }
};

// All tracks start with no range (-1, -1) and fill 2. The rectangle's left and right, scaled by
// 6.5, become each track's minimum and maximum codes.
TEST_F(RandomGraphTest, AWholeGraphRectangleGivesEveryTrackCodes0To6Point5) {
  for (int t = 0; t < 12; ++t) ranges.set(t, {-1.0f, -1.0f, 2.0f});
  rectangle(kGraphA, 0.0f, 1.0f, 0.0f, 1.0f);
  applyRandomGraph(store(), ranges, kGraphA, random);
  for (int t = 0; t < 12; ++t) {
    EXPECT_EQ(ranges.get(t), (RandomRange{0.0f, 6.5f, 2.0f})) << t;  // the fill stays
  }
  EXPECT_EQ(ranges.get(12), RandomRange{});  // beyond the tracks in use
}

// B's band, top 0 to bottom 0.25, covers tracks 0 to 2 (0.25 × 12 × 0.95 = 2.85). Those tracks
// keep their range and their existing note. Tracks 3 and 4 lie in neither band, so their range
// drops to -1 with the fill kept, and their layer is emptied. A's tracks get 3.25 to 3.9 and are
// regenerated.
TEST_F(RandomGraphTest, TheOtherRectanglesBandIsKeptAndEveryOtherTrackLosesItsRange) {
  for (int t = 0; t < 12; ++t) {
    ranges.set(t, {1.0f, 2.0f, 1.0f});
    store().randomLayer[t][0].active = 1;
  }
  rectangle(kGraphB, 0.2f, 0.4f, 0.0f, 0.25f);  // tracks 0..2
  rectangle(kGraphA, 0.5f, 0.6f, 0.5f, 1.0f);   // tracks 5..11
  applyRandomGraph(store(), ranges, kGraphA, random);
  for (int t = 0; t < 12; ++t) {
    SCOPED_TRACE(t);
    if (t <= 2) {
      EXPECT_EQ(ranges.get(t), (RandomRange{1.0f, 2.0f, 1.0f}));
      EXPECT_EQ(store().randomLayer[t][0].active.load(), 1);
    } else if (t <= 4) {
      EXPECT_EQ(ranges.get(t), (RandomRange{-1.0f, -1.0f, 1.0f}));
      EXPECT_EQ(activeNotes(t), 0);
    } else {
      EXPECT_EQ(ranges.get(t), (RandomRange{0.5f * 6.5f, 0.6f * 6.5f, 1.0f}));
      EXPECT_EQ(activeNotes(t), 4);  // code 3 both ends: 4 notes
    }
  }
}

// B spans 0.9 to 1.0, so its band starts at track 10 (0.9 × 12 × 0.95 = 10.26). A still has bottom
// 0 from reset, so track 0, which was given notes first, loses both its range and its notes.
TEST_F(RandomGraphTest, WithTheOtherRectangleEmptyEveryTrackOutsideTheBandIsCleared) {
  for (int t = 0; t < 12; ++t) ranges.set(t, {3.0f, 3.0f, 0.0f});
  randomizeTrack(store(), ranges, 0, random);
  rectangle(kGraphB, 0.9f, 1.0f, 0.9f, 1.0f);  // track 10..11; A has bottom 0
  applyRandomGraph(store(), ranges, kGraphB, random);
  EXPECT_EQ(ranges.get(0).minimumCode, -1.0f);
  EXPECT_EQ(activeNotes(0), 0);
  EXPECT_EQ(ranges.get(11).minimumCode, 0.9f * 6.5f);  // 5.85: read as code 5
  EXPECT_GE(activeNotes(11), 8);

  // A rectangle without height changes nothing.
  rectangle(kGraphA, 0.0f, 1.0f, 0.0f, 0.01f);
  // Track 11 keeps the range written from B, showing that this A neither cleared nor rewrote it.
  applyRandomGraph(store(), ranges, kGraphA, random);
  EXPECT_EQ(ranges.get(11).minimumCode, 0.9f * 6.5f);
}

// With randomPerPattern on, the graph writes patternRange[track][selectedPattern], and the shared
// table stays at its reset value. Track 4 is checked as a sample.
TEST_F(RandomGraphTest, RandomPerPatternWritesTheSelectedPatternsRanges) {
  store().settings.randomPerPattern = 1;
  store().settings.selectedPattern = 6;
  rectangle(kGraphA, 0.0f, 1.0f, 0.0f, 1.0f);
  applyRandomGraph(store(), ranges, kGraphA, random);
  EXPECT_EQ(store().patternRange[4][6].load(), (RandomRange{0.0f, 6.5f, 0.0f}));
  EXPECT_EQ(ranges.get(4), RandomRange{});
}

}  // namespace
}  // namespace vemo::drum
