// The step clock under a hand-driven transport: where steps land, swing,
// fills, pattern order, the companion host's internal clock, note-offs, the
// random layer, trigger keys and the step display.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "clock_rig.h"
#include "drum/sequencer/random_layer.h"

namespace vemo::drum {
namespace {

using testing::ClockRig;
using testing::HeardEvent;

// Pattern 0 of track 0 with a note of velocity 100 on every step.
void noteOnEveryStep(ClockRig& rig, int track = 0, int pattern = 0) {
  // Fills every step of the pattern so any step the clock reaches is heard at velocity 100.
  for (int s = 0; s < kStepsPerPattern; ++s) rig.note(track, pattern, s, 100.0f);
}

// At 120 BPM and 44100 Hz a step is 60 / 120 / 4 × 44100 = 5512.5 samples, so step 3 lands at
// 16537.5, read as 16537. At 133 BPM and 48000 Hz a step is about 5413.53 samples, so step 37
// lands at 200300.75, read as 200300. At 174 BPM a step is about 3801.72 samples, so a start at
// 3802 skips step 1 and plays step 2 at 7603.
TEST(SequencerClock, StepsLandOnTheSampleOfTheirPositionWhateverTheBlocks) {
  // Expected samples: the integer part of n × 60 / tempo / 4 × rate for the
  // steps n whose start lies inside the span played.
  struct Case {
    double tempo, rate;
    int64_t start, frames;
    int block;
    std::vector<int64_t> expected;
  };
  const std::vector<Case> cases = {
      // From the top; the span ends exactly on step 4, which it leaves out.
      {120.0, 44100.0, 0, 22050, 512, {0, 5512, 11025, 16537}},
      // Starting exactly on step 2 plays it at the first sample.
      {120.0, 44100.0, 11025, 11026, 64, {11025, 16537, 22050}},
      // Started in the middle of the third bar: steps 37, 38, 39.
      {133.0, 48000.0, 200000, 11200, 1000, {200300, 205714, 211127}},
      {90.0, 96000.0, 20000, 30000, 4096, {32000, 48000}},
      // Just after step 1 (3801.7): it is not played late; one-sample blocks.
      {174.0, 44100.0, 3802, 7604, 1, {7603, 11405}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tempo << " BPM at " << c.rate << " from " << c.start);
    // A fresh rig per case keeps clock state from one case out of the next.
    ClockRig rig;
    noteOnEveryStep(rig);
    rig.host.tempo = c.tempo;
    rig.host.sampleRate = c.rate;
    rig.host.samplePos = static_cast<double>(c.start);
    // Splitting the span into blocks of c.block frames must give the same samples, down to
    // one-frame blocks.
    rig.play(c.frames, c.block);
    EXPECT_EQ(rig.noteSamples(0), c.expected);
  }
}

// The first block ends exactly where step 2 begins, so that step is excluded from it. The next
// block starts on it and reports the absolute sample 11025.
TEST(SequencerClock, ABlockEndingOnAStepLeavesItToTheNextBlockAtOffsetZero) {
  ClockRig rig;
  noteOnEveryStep(rig);
  rig.play(11025, 11025);  // step 2 starts at 11025
  EXPECT_EQ(rig.noteSamples(0), (std::vector<int64_t>{0, 5512}));
  rig.heard.clear();
  rig.play(100, 100);
  ASSERT_EQ(rig.heard.size(), 1u);
  EXPECT_EQ(rig.heard[0].sample, 11025);
}

// Only the odd steps, 1 and 3, move, while steps 0 and 2 stay on their unswung samples.
TEST(SequencerClock, SwingDelaysOddStepsBySwingOver128OfAStep) {
  for (int swing : {0, 64, 128}) {
    SCOPED_TRACE(swing);
    ClockRig rig;
    noteOnEveryStep(rig);
    rig.store->settings.swing = swing;
    rig.play(22050, 300);
    // 64/128 of 5512.5 samples is 2756.25; 128/128 is a whole step.
    const int64_t late = swing == 0 ? 0 : swing == 64 ? 2756 : 5512;
    EXPECT_EQ(rig.noteSamples(0), (std::vector<int64_t>{0, 5512 + late, 11025, 16537 + late}));
  }
}

// A fill of n gives n + 1 hits, and velocities are truncated: 100 × 0.125 = 12.5 gives 12, and 100
// × 0.0625 = 6.25 gives 6.
TEST(SequencerClock, FillsPlayQuarterStepsApartWithTheAttenuationLaw) {
  struct Case {
    float fill;
    int attenuation;
    std::vector<int> velocities;
  };
  const std::vector<Case> cases = {
      {3.0f, 64, {100, 100, 100, 100}},  // flat
      {1.0f, 128, {100, 12}},            // v, then v × 0.125
      {2.0f, 0, {6, 25, 100}},           // v × 0.0625, v × 0.25, v
      {0.0f, 0, {100}},
      {-1.0f, 64, {}},  // a negative fill plays nothing
  };
  const std::vector<int64_t> quarters = {0, 1378, 2756, 4134};  // k × 5512.5 / 4
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fill " << c.fill << " attenuation " << c.attenuation);
    ClockRig rig;
    rig.note(0, 0, 0, 100.0f, c.fill);
    rig.store->settings.fillAttenuation = c.attenuation;
    // 5000 frames end before step 1 at 5512, so every hit comes from the one note's fill on step
    // 0.
    rig.play(5000, 256);
    const std::vector<HeardEvent> notes = rig.notesOf(0);
    ASSERT_EQ(notes.size(), c.velocities.size());
    for (size_t k = 0; k < notes.size(); ++k) {
      EXPECT_EQ(notes[k].velocity, c.velocities[k]) << k;
      EXPECT_EQ(notes[k].sample, quarters[k]) << k;
      EXPECT_EQ(notes[k].note, 36);
    }
  }
}

// Each track has one note on step 0 with an out-of-range velocity or fill. The loop then checks
// every note-on heard, whatever its track, against 1 to 127.
TEST(SequencerClock, HitVelocitiesStayWithinOneTo127) {
  ClockRig rig;
  rig.note(0, 0, 0, 3.0f, 2.0f);    // 3 × 0.0625 would be 0: a note-off
  rig.note(1, 0, 0, 500.0f, 0.0f);  // from a file: no such velocity
  rig.note(2, 0, 0, std::numeric_limits<float>::quiet_NaN(), 1e9f);
  rig.store->settings.fillAttenuation = 0;
  rig.play(22050, 4096);
  EXPECT_EQ(rig.notesOf(0).front().velocity, 1);
  EXPECT_EQ(rig.notesOf(1).front().velocity, 127);
  // Sixteen hits a quarter step apart span 3.75 steps, which lies inside the 22050 frames played.
  EXPECT_EQ(rig.notesOf(2).size(), 16u);  // the longest roll: 16 hits
  for (const HeardEvent& e : rig.heard) {
    if (e.status != kStepNoteOn) continue;
    EXPECT_GE(e.velocity, 1);
    EXPECT_LE(e.velocity, 127);
  }
}

// Steps of a pattern boundary every 4 steps: the patterns played, in order.
std::vector<int> patternsPlayed(ClockRig& rig, int cycles) {
  // Sets every pattern's length to 4 so a boundary falls every 4 steps. Each play of 22050 frames
  // then covers one pattern's worth, after which the playing pattern is recorded.
  for (int p = 0; p < kPatternCount; ++p) rig.store->length[p] = 4;
  std::vector<int> played;
  for (int i = 0; i < cycles; ++i) {
    rig.play(22050, 512);  // 4 steps of 5512.5 samples
    played.push_back(rig.clock.playingPattern());
  }
  return played;
}

// Only patterns 2 and 5 are in chain, so the order alternates between them. The selected pattern
// ends as the last one reached.
TEST(SequencerClock, ChainOrderStepsThroughThePatternsInChain) {
  ClockRig rig;
  rig.store->inChain[2] = 1;
  rig.store->inChain[5] = 1;
  rig.clock.playPattern(*rig.store, 5);
  EXPECT_EQ(patternsPlayed(rig, 4), (std::vector<int>{2, 5, 2, 5}));
  EXPECT_EQ(rig.store->selectedPattern(), 5);
}

TEST(SequencerClock, ChainWithNoPatternInChainComesBackToThePlayingPattern) {
  ClockRig rig;
  rig.clock.playPattern(*rig.store, 7);
  EXPECT_EQ(patternsPlayed(rig, 3), (std::vector<int>{7, 7, 7}));
}

TEST(SequencerClock, RandomOrderTakesTheFirstDrawInChain) {
  ClockRig rig;
  rig.store->settings.playOrder = kPlayRandom;
  for (int p : {1, 3, 9, 14}) rig.store->inChain[p] = 1;
  // The same draws as the clock: rand() % 16, first one in chain, at most 16.
  CrtRandom reference;
  std::vector<int> expected;
  int selected = 0;
  for (int cycle = 0; cycle < 6; ++cycle) {
    for (int i = 0; i < 16; ++i) {
      const int r = reference.next() % 16;
      if (r == 1 || r == 3 || r == 9 || r == 14) {
        selected = r;
        break;
      }
    }
    expected.push_back(selected);
  }
  EXPECT_EQ(patternsPlayed(rig, 6), expected);
}

TEST(SequencerClock, RandomOrderWithNoPatternInChainNeverChanges) {
  ClockRig rig;
  rig.store->settings.playOrder = kPlayRandom;
  rig.clock.playPattern(*rig.store, 4);
  EXPECT_EQ(patternsPlayed(rig, 5), (std::vector<int>{4, 4, 4, 4, 4}));
}

// The selection made at step 8 waits for the boundary at global step 16, which is sample 16 ×
// 5512.5 = 88200. Pattern 3's position is then the global step modulo its length of 12. Track 1's
// notes of pattern 3 are heard only once, on step 16.
TEST(SequencerClock, ASelectedPatternPlaysFromTheNextBoundaryAtTheGlobalStep) {
  ClockRig rig;
  rig.store->settings.playOrder = kPlayLoop;
  noteOnEveryStep(rig, 0, 0);
  noteOnEveryStep(rig, 1, 3);
  rig.store->length[3] = 12;
  rig.play(5512 * 8, 512);                  // steps 0..7 of pattern 0
  rig.store->settings.selectedPattern = 3;  // takes effect at step 16
  rig.play(44105, 512);                     // steps 8..16
  EXPECT_EQ(rig.notesOf(1).size(), 1u);
  EXPECT_EQ(rig.notesOf(1).front().sample, 88200);  // step 16
  EXPECT_EQ(rig.clock.playingPattern(), 3);
  rig.play(5512, 512);  // step 17: 17 modulo 12 = 5 of pattern 3
  EXPECT_EQ(rig.clock.stepInPattern(), 5);
}

// Pattern 0 keeps its default length during the first 32 steps, so step 20 is never reached. The
// note stays stored, and once the length is 32 it plays at global step 52.
TEST(SequencerClock, NotesBeyondThePatternLengthAreKeptAndPlayAgainWhenItGrows) {
  ClockRig rig;
  rig.store->settings.playOrder = kPlayLoop;
  rig.note(0, 0, 20, 90.0f);
  rig.play(5512 * 32, 1024);
  EXPECT_TRUE(rig.notesOf(0).empty());
  rig.store->length[0] = 32;
  rig.play(5512 * 32, 1024);  // steps 32..63: step 52 is step 20 of the pattern
  ASSERT_EQ(rig.notesOf(0).size(), 1u);
  EXPECT_EQ(rig.notesOf(0).front().sample, 286650);  // 52 × 5512.5
}

// Track 0 has a note only on step 0, and track 2 is marked as a synth track. Every empty step
// sends a note-off to track 2. Track 0 gets a note-off only on the first empty step after the note
// the clock started.
TEST(SequencerClock, EmptyStepsEndNotesOfSynthTracksAndOfTracksItStarted) {
  ClockRig rig;
  rig.note(0, 0, 0, 100.0f);
  rig.block.synthOn[2] = true;
  rig.play(11025 + 1, 512);  // steps 0, 1, 2
  const std::vector<HeardEvent> expected = {
      {0, 0, kStepNoteOn, 36, 100},    {0, 2, kStepNoteOff, 38, 0},
      {5512, 0, kStepNoteOff, 36, 0},  {5512, 2, kStepNoteOff, 38, 0},
      {11025, 2, kStepNoteOff, 38, 0},  // track 0 was ended already
  };
  EXPECT_EQ(rig.heard, expected);
}

// The random note on step 0 is hidden because the pattern step is not empty. The one on step 1
// plays with its fill of 1 as two hits a quarter step (1378 samples) apart.
TEST(SequencerClock, TheRandomLayerPlaysWhereThePatternStepIsEmpty) {
  ClockRig rig;
  rig.note(0, 0, 0, 100.0f);
  RandomNote& under = rig.store->randomLayer[0][0];  // hidden by the pattern's note
  under.active = 1;
  under.velocity = 20.0f;
  RandomNote& random = rig.store->randomLayer[0][1];
  random.active = 1;
  random.velocity = 50.0f;
  random.fill = 1.0f;
  rig.play(11025, 512);
  const std::vector<HeardEvent> expected = {{0, 0, kStepNoteOn, 36, 100},
                                            {5512, 0, kStepNoteOn, 36, 50},
                                            {5512 + 1378, 0, kStepNoteOn, 36, 50}};
  EXPECT_EQ(rig.notesOf(0), expected);
}

// Code 3 at both ends gives 4 notes per 16 steps, and 88200 samples are 16 steps. The positions
// within each cycle must differ between the two cycles, showing the layer was redrawn at the
// pattern start.
TEST(SequencerClock, RandomAutoRegeneratesTheLayersAtEveryPatternStart) {
  ClockRig rig;
  rig.store->settings.randomAuto = 1;
  rig.ranges.set(0, {3.0f, 3.0f, 0.0f});  // 4 notes per 16 steps
  rig.play(88200, 512);
  const int first = static_cast<int>(rig.notesOf(0).size());
  EXPECT_EQ(first, 4);
  std::set<int64_t> cycle1;
  for (int64_t s : rig.noteSamples(0)) cycle1.insert(s % 88200);
  rig.heard.clear();
  rig.play(88200, 512);
  EXPECT_EQ(rig.notesOf(0).size(), 4u);
  std::set<int64_t> cycle2;
  for (int64_t s : rig.noteSamples(0)) cycle2.insert(s % 88200);
  EXPECT_NE(cycle1, cycle2);  // a fresh layer
}

// With only the tempo-valid flag the transport is stopped, and the clock reports it did not run.
// With playing set but the play switch at 0, nothing sounds either.
TEST(SequencerClock, NothingPlaysWhileTheTransportOrThePlaySwitchIsStopped) {
  ClockRig rig;
  noteOnEveryStep(rig);
  rig.host.flags = vst::kVstTempoValid;
  rig.play(22050, 512);
  EXPECT_TRUE(rig.heard.empty());
  EXPECT_FALSE(rig.clock.ranLastBlock());
  rig.host.flags |= vst::kVstTransportPlaying;
  rig.store->settings.playSwitch = 0;
  rig.play(22050, 512);
  EXPECT_TRUE(rig.heard.empty());
}

// Each case has a zero, negative, NaN or huge tempo, rate or position. The rig has a note on every
// step yet must hear nothing.
TEST(SequencerClock, ATransportThatIsNoTransportPlaysNothingAndReturns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double tempo, rate, position;
  };
  for (const Case& c : std::vector<Case>{{0.0, 44100.0, 0.0},
                                         {-120.0, 44100.0, 0.0},
                                         {nan, 44100.0, 0.0},
                                         {120.0, 0.0, 0.0},
                                         {1e9, 44100.0, 0.0},
                                         {120.0, 44100.0, nan},
                                         {120.0, 44100.0, 1e300}}) {
    ClockRig rig;
    noteOnEveryStep(rig);
    rig.host.tempo = c.tempo;
    rig.host.sampleRate = c.rate;
    rig.host.samplePos = c.position;
    rig.play(4096, 4096);
    EXPECT_TRUE(rig.heard.empty()) << c.tempo << " " << c.rate << " " << c.position;
  }
}

// With the companion host, the internal clock runs from position 0 at 120 BPM. It ignores the
// host's stopped transport, tempo and sample position but passes ppqPos on into the time in force.
// The internal position equals the frames played.
TEST(SequencerClock, CompanionHostRunsTheInternalClockOnThePlaySwitch) {
  ClockRig rig(true);
  noteOnEveryStep(rig);
  rig.host.flags = vst::kVstTempoValid;  // the host's transport is stopped
  rig.host.tempo = 90.0;                 // and ignored
  rig.host.samplePos = 1e6;
  rig.host.ppqPos = 7.5;
  rig.play(11026, 1000);
  EXPECT_EQ(rig.noteSamples(0), (std::vector<int64_t>{0, 5512, 11025}));
  EXPECT_EQ(rig.clock.internalPosition(), 11026.0);
  EXPECT_EQ(rig.timeInForce->tempo, 120.0);
  EXPECT_EQ(rig.timeInForce->ppqPos, 7.5);
  EXPECT_EQ(rig.timeInForce->flags, vst::kVstTempoValid | vst::kVstTransportPlaying);

  // Turning the play switch off silences the clock, clears the flags in force and stops the
  // internal position from advancing.
  rig.store->settings.playSwitch = 0;
  rig.heard.clear();
  rig.play(22050, 1000);
  EXPECT_TRUE(rig.heard.empty());
  EXPECT_EQ(rig.timeInForce->flags, 0);
  EXPECT_EQ(rig.clock.internalPosition(), 11026.0);  // frozen
}

// Halving the tempo doubles every step's length, so the position is doubled to stay inside step 6.
// For example, about 33172 samples become about 66344. Step 7 then starts at 11025 × 7 = 77175,
// inside the next 11025 frames.
TEST(SequencerClock, CompanionTempoChangeKeepsTheStep) {
  ClockRig rig(true);
  noteOnEveryStep(rig);
  rig.play(5512 * 6 + 100, 500);  // into step 6
  EXPECT_EQ(rig.clock.stepInPattern(), 6);
  const double before = rig.clock.internalPosition();
  rig.store->settings.internalTempo = 60;
  rig.heard.clear();
  rig.play(1, 1);
  // 120 to 60: the position doubles, so step 6 goes on (no step is replayed).
  EXPECT_EQ(rig.timeInForce->samplePos, before * 2.0);
  EXPECT_TRUE(rig.heard.empty());
  rig.play(11025, 500);  // steps are now 11025 samples long: step 7 next
  ASSERT_FALSE(rig.heard.empty());
  EXPECT_EQ(rig.heard.front().sample, 11025 * 7);
  EXPECT_EQ(rig.clock.stepInPattern(), 7);
}

TEST(SequencerClock, TriggerKeysSelectAndPlayPatternsAtOnce) {
  ClockRig rig;
  constexpr int kKey = 60;
  SequencerClock& clock = rig.clock;
  PatternStore& store = *rig.store;
  // The second argument is the base key, with -1 meaning none. Keys from base to base + 15 select
  // and play patterns 0 to 15, and the key one below or 16 above is refused.
  EXPECT_FALSE(clock.handleTriggerKey(store, -1, false, true, kKey));  // no key set
  EXPECT_TRUE(clock.handleTriggerKey(store, kKey, false, true, kKey));
  EXPECT_EQ(clock.playingPattern(), 0);
  EXPECT_TRUE(clock.handleTriggerKey(store, kKey, false, true, kKey + 15));
  EXPECT_EQ(clock.playingPattern(), 15);
  EXPECT_EQ(store.selectedPattern(), 15);
  EXPECT_FALSE(clock.handleTriggerKey(store, kKey, false, true, kKey + 16));
  EXPECT_FALSE(clock.handleTriggerKey(store, kKey, false, true, kKey - 1));
  // A note-off outside trigger mode is accepted but changes neither the playing pattern nor the
  // play switch.
  EXPECT_TRUE(clock.handleTriggerKey(store, kKey, false, false, kKey + 3));  // a note-off
  EXPECT_EQ(clock.playingPattern(), 15);
  EXPECT_EQ(store.settings.playSwitch.load(), 1);
}

// In trigger mode the play switch follows the count of held keys. It turns on with the first key
// and off only when the last key is released. A release with nothing held leaves the count at 0.
// Leaving trigger mode turns the switch back on.
TEST(SequencerClock, InTriggerModeTheHeldKeysRunTheSequencer) {
  ClockRig rig;
  constexpr int kKey = 48;
  SequencerClock& clock = rig.clock;
  PatternStore& store = *rig.store;
  clock.setTriggerMode(store, true);
  EXPECT_EQ(store.settings.playSwitch.load(), 0);
  clock.handleTriggerKey(store, kKey, true, true, kKey + 2);
  EXPECT_EQ(store.settings.playSwitch.load(), 1);
  clock.handleTriggerKey(store, kKey, true, true, kKey + 4);
  EXPECT_EQ(clock.playingPattern(), 4);
  clock.handleTriggerKey(store, kKey, true, false, kKey + 2);
  EXPECT_EQ(store.settings.playSwitch.load(), 1);  // one key still held
  clock.handleTriggerKey(store, kKey, true, false, kKey + 4);
  EXPECT_EQ(store.settings.playSwitch.load(), 0);
  clock.handleTriggerKey(store, kKey, true, false, kKey + 4);  // no key held: stays
  EXPECT_EQ(clock.heldTriggerKeys(), 0);
  clock.setTriggerMode(store, false);
  EXPECT_EQ(store.settings.playSwitch.load(), 1);
}

// Records are queued only while the editor is open. For example, step 3's boundary lies 16537.5 −
// 11026 = 5511.5 samples into the second block.
TEST(SequencerClock, TheStepDisplayGetsEveryPlayedStepWithItsTimeWhileTheEditorIsOpen) {
  ClockRig rig;
  rig.play(11026, 11026);  // editor closed: no records
  EXPECT_EQ(rig.clock.stepDisplay().size(), 0u);
  rig.block.editorOpen = true;
  rig.block.nowMs = 5000;
  rig.play(11025, 11025);  // from 11026: steps 3 (16537.5) and 4 (22050)
  StepDisplayRecord record;
  ASSERT_TRUE(rig.clock.stepDisplay().pop(record));
  EXPECT_EQ(record.stepInPattern, 3);
  // now + (block length + offset of the first boundary) × ms per sample.
  const double msPerSample = 1000.0 / 44100.0;
  EXPECT_NEAR(record.timeMs, 5000.0 + (11025 + (16537.5 - 11026)) * msPerSample, 1e-9);
  ASSERT_TRUE(rig.clock.stepDisplay().pop(record));
  EXPECT_EQ(record.stepInPattern, 4);
  EXPECT_NEAR(record.timeMs, 5000.0 + (11025 + (22050.0 - 11026)) * msPerSample, 1e-9);
  EXPECT_FALSE(rig.clock.stepDisplay().pop(record));
}

// An export starts at position 0 and plays even with the transport stopped, the play switch off
// and the host at sample 123456. It plays the pattern set by playPattern, so only pattern 3's
// track-1 notes are heard. Ending the export leaves pattern 0 playing.
TEST(SequencerClock, AnExportRunsFromZeroWhateverTheTransportAndEndsOnPatternZero) {
  ClockRig rig;
  noteOnEveryStep(rig);
  rig.host.flags = 0;
  rig.store->settings.playSwitch = 0;
  rig.host.samplePos = 123456;
  rig.clock.playPattern(*rig.store, 3);
  noteOnEveryStep(rig, 1, 3);
  rig.clock.beginExport();
  std::vector<StepEvent> events;
  // Collects the events that runBlock sends, in the order they come.
  struct Sink : StepEventSink {
    std::vector<StepEvent>* out;
    void onStepEvent(const StepEvent& e) override { out->push_back(e); }
  } sink;
  sink.out = &events;
  // Copies the rig's block and points it at the rig's host time for 6000 frames, which covers
  // steps 0 and 1 (5512).
  ClockBlock block = rig.block;
  block.hostTime = &rig.host;
  block.frames = 6000;
  rig.clock.runBlock(*rig.store, rig.ranges, block, sink);
  ASSERT_EQ(events.size(), 2u);  // steps 0 and 1 of pattern 3
  EXPECT_EQ(events[0].track, 1);
  EXPECT_EQ(events[1].offset, 5512);
  rig.clock.endExport();
  EXPECT_EQ(rig.clock.playingPattern(), 0);
}

}  // namespace
}  // namespace vemo::drum
