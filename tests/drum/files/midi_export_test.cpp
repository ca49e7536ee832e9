// The patterns as a Standard MIDI File, read back by the command-line host's
// MIDI reader (never by the writer): the bytes of the simplest file, note
// times with swing, fills and chains, velocities and notes held to what a
// MIDI file can carry, and long pauses.
#include "drum/files/midi_export.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "drum/sequencer/random_range.h"
#include "tools/midifile/midi_file.h"

namespace vemo::drum {
namespace {

// One channel event as the reader returns it: absolute tick, status (0x90 note-on, 0x80 note-off),
// note and velocity. The defaulted == lets whole lists be compared.
struct Note {
  uint64_t tick;
  uint8_t status, note, velocity;
  bool operator==(const Note&) const = default;
};

// Lets gtest print a differing Note, with the status in hex.
std::ostream& operator<<(std::ostream& out, const Note& n) {
  return out << "{" << n.tick << ", 0x" << std::hex << int{n.status} << std::dec << ", "
             << int{n.note} << ", " << int{n.velocity} << "}";
}

class MidiExport : public ::testing::Test {
 public:
  // Sets up twelve tracks from the reset state. Track t plays note 36 + t, so track 0 writes 36
  // and track 2 writes 38.
  MidiExport() {
    store.trackCount = 12;
    resetSequencerState(store, ranges);
    for (int t = 0; t < kPatternTrackSlots; ++t)
      notes[static_cast<size_t>(t)] = static_cast<float>(36 + t);
  }

  std::vector<uint8_t> build() {
    return buildMidiFile(store, std::span<const float>(notes.data(), 12));
  }

  // The file through the reader, as the list of its notes.
  std::vector<Note> read() {
    const std::vector<uint8_t> bytes = build();
    const midifile::MidiReadResult result = midifile::readMidi(bytes);
    // Every file must be format 0 with one track, 96 ticks per quarter and no tempo events, and
    // every event must be three bytes.
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.file.format, 0);
    EXPECT_EQ(result.file.trackCount, 1);
    EXPECT_EQ(result.file.ticksPerQuarter, 96);
    EXPECT_TRUE(result.file.tempoChanges.empty());
    std::vector<Note> out;
    for (const midifile::MidiEvent& e : result.file.events) {
      EXPECT_EQ(e.size, 3);
      out.push_back({e.tick, e.bytes[0], e.bytes[1], e.bytes[2]});
    }
    return out;
  }

  // Sets one step's velocity and fill; a fill of 0 gives a single hit.
  void hit(int track, int pattern, int step, float velocity, float fill = 0.0f) {
    store.velocity[track][pattern][step] = velocity;
    store.fill[track][pattern][step] = fill;
  }

  PatternStore store;
  TrackRandomRangeTable ranges;
  std::array<float, kPatternTrackSlots> notes{};
};

TEST_F(MidiExport, ASingleNoteIsTheSmallestFile) {
  hit(0, 0, 0, 100.0f);
  // A step lasts 24 ticks, so the note-off follows after a delta of 0x18. The track holds three
  // four-byte events, 12 bytes in all.
  const std::vector<uint8_t> expected = {
      'M',  'T',  'h',  'd', 0, 0, 0, 6,  0, 0, 0, 1, 0, 96,  // format 0, one track, 96 ticks
      'M',  'T',  'r',  'k', 0, 0, 0, 12,                     // the track chunk, 12 bytes
      0x00, 0x90, 36,   100,                                  // note-on at 0
      0x18, 0x80, 36,   0,                                    // note-off 24 ticks later
      0x00, 0xFF, 0x2F, 0x00};                                // end of track
  EXPECT_EQ(build(), expected);
}

TEST_F(MidiExport, NoteTimesFollowSwingFillsAndTheChain) {
  // set is a plain function pointer, so each case supplies a captureless lambda that edits the
  // fixture.
  struct Case {
    const char* name;
    void (*set)(MidiExport&);
    std::vector<Note> expected;
  } cases[] = {
      {"swing 64 delays odd steps by half a step",
       [](MidiExport& m) {
         // Step 1 would start at tick 24; swing 64 moves it 12 ticks later, to 36, while even step
         // 2 stays at 48. Each note lasts 24 ticks, so the first note-off, at 60, comes after the
         // second note-on.
         m.store.settings.swing = 64;
         m.hit(0, 0, 1, 90.0f);
         m.hit(0, 0, 2, 80.0f);
       },
       {{36, 0x90, 36, 90}, {48, 0x90, 36, 80}, {60, 0x80, 36, 0}, {72, 0x80, 36, 0}}},
      {"fill 3: four hits a quarter step apart, as they play",
       [](MidiExport& m) { m.hit(2, 0, 0, 100.0f, 3.0f); },
       {{0, 0x90, 38, 100},
        {6, 0x90, 38, 100},
        {6, 0x80, 38, 0},
        {12, 0x90, 38, 100},
        {12, 0x80, 38, 0},
        {18, 0x90, 38, 100},
        {18, 0x80, 38, 0},
        {24, 0x80, 38, 0}}},
      {"fill 1 at attenuation 128: the next note-on comes before the note-off at its tick",
       [](MidiExport& m) {
         // Step 4 starts at tick 96. Fill 1 adds one hit 6 ticks later, with velocity 12 out of
         // 100 at this attenuation.
         m.store.settings.fillAttenuation = 128;
         m.hit(0, 0, 4, 100.0f, 1.0f);
       },
       {{96, 0x90, 36, 100}, {102, 0x90, 36, 12}, {102, 0x80, 36, 0}, {108, 0x80, 36, 0}}},
      {"Random order with patterns 4 and 9 in chain: 4, then 9",
       [](MidiExport& m) {
         m.store.settings.playOrder = kPlayRandom;
         m.store.inChain[4] = 1;
         m.store.inChain[9] = 1;
         // Pattern 4 has 8 steps, so its step 7 lands at 168 and pattern 9 starts at 8 × 24 = 192.
         m.store.length[4] = 8;
         m.hit(1, 9, 0, 70.0f);
         m.hit(0, 4, 7, 60.0f);
         m.hit(3, 0, 0, 50.0f);  // pattern 0 is not in chain
       },
       {{168, 0x90, 36, 60}, {192, 0x90, 37, 70}, {192, 0x80, 36, 0}, {216, 0x80, 37, 0}}},
      {"Loop order writes the selected pattern only",
       [](MidiExport& m) {
         // Patterns 4 and 5 are both in the chain, but only the selected pattern 5 is written:
         // track 1's note 37 at tick 0.
         m.store.settings.playOrder = kPlayLoop;
         m.store.inChain[4] = 1;
         m.store.inChain[5] = 1;
         m.store.settings.selectedPattern = 5;
         m.hit(0, 4, 0, 60.0f);
         m.hit(1, 5, 0, 61.0f);
       },
       {{0, 0x90, 37, 61}, {24, 0x80, 37, 0}}},
      {"an empty step plays the random layer where it is active",
       [](MidiExport& m) {
         // randomLayer[5][3] is track 5 at step 3, giving note 41 at tick 72.
         RandomNote& random = m.store.randomLayer[5][3];
         random.active = 1;
         random.velocity = 40.0f;
         random.fill = 0.0f;
         m.store.randomLayer[6][3].velocity = 40.0f;  // not active
       },
       {{72, 0x90, 41, 40}, {96, 0x80, 41, 0}}},
      {"velocities stay 1..127 and notes outside 0..127 are left out",
       [](MidiExport& m) {
         m.store.settings.fillAttenuation =
             0;  // hits rise toward v: the first is v × 0.0625 … of 10
         // Fill 2 gives three hits, at ticks 0, 6 and 12. The first hit's 0.625 is raised to 1,
         // and the last hit reaches the full 10.
         m.hit(0, 0, 0, 10.0f, 2.0f);
         m.hit(1, 0, 8, 300.0f);  // from outside the editor
         m.hit(2, 0, 8, 50.0f);
         // Track 2's note 200 lies outside 0..127, so its step-8 hit writes nothing.
         m.notes[2] = 200.0f;
       },
       {{0, 0x90, 36, 1},
        {6, 0x90, 36, 2},
        {6, 0x80, 36, 0},
        {12, 0x90, 36, 10},
        {12, 0x80, 36, 0},
        {18, 0x80, 36, 0},
        {192, 0x90, 37, 127},
        {216, 0x80, 37, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses this fixture, so the constructor's setup is repeated first, notes
    // included.
    MidiExport& fresh = *this;
    fresh.store.trackCount = 12;
    resetSequencerState(fresh.store, fresh.ranges);
    for (int t = 0; t < kPatternTrackSlots; ++t)
      fresh.notes[static_cast<size_t>(t)] = static_cast<float>(36 + t);
    c.set(fresh);
    EXPECT_EQ(read(), c.expected);
  }
}

TEST_F(MidiExport, APauseLongerThan127TicksTakesATwoByteDelta) {
  hit(0, 0, 0, 100.0f);
  hit(0, 0, 8, 100.0f);  // tick 192: 168 ticks after the first note-off
  const std::vector<uint8_t> bytes = build();
  // A delta of 168 ticks needs two bytes: 168 = 1 × 128 + 40, written as 0x81 (continuation bit
  // plus 1) and then 0x28 (40).
  const std::vector<uint8_t> second = {0x81, 0x28, 0x90, 36, 100};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), second.begin(), second.end()), bytes.end());
  EXPECT_EQ(read().size(), 4u);
}

TEST_F(MidiExport, AFullChainOfFillsIsWrittenWhole) {
  // Every pattern is in the chain at full length, and every step of every track has fill 15.
  store.settings.playOrder = kPlayChain;
  for (int p = 0; p < kPatternCount; ++p) {
    store.inChain[p] = 1;
    store.length[p] = kStepsPerPattern;
    for (int t = 0; t < 12; ++t) {
      for (int s = 0; s < kStepsPerPattern; ++s) hit(t, p, s, 100.0f, 15.0f);
    }
  }
  const std::vector<Note> notes = read();
  // The count is 16 patterns × 64 steps × 12 tracks × 16 hits per step, each hit with a note-on
  // and a note-off.
  ASSERT_EQ(notes.size(), 16u * 64u * 12u * 16u * 2u);
  for (size_t k = 1; k < notes.size(); ++k) ASSERT_LE(notes[k - 1].tick, notes[k].tick);
  // The last step starts at 16 × 64 × 24 − 24. Its 16 hits lie 6 ticks apart, so the last note-off
  // comes 16 × 6 = 96 ticks after the step starts.
  EXPECT_EQ(notes.back().tick, 16u * 64u * 24u - 24u + 16u * 6u);
}

}  // namespace
}  // namespace vemo::drum
