// The instrument slot: the pending notes and values (InstrumentLink) and,
// through the test instruments, what the tracks send and which output each
// track sounds; the instrument's block in the program chunk.
#include <gtest/gtest.h>

#include <cmath>

#include "drum/files/program_chunk.h"
#include "drum/hosting/instrument_link.h"
#include "drum/hosting/instrument_state.h"
#include "instrument_rig.h"

namespace vemo::drum::testing {
namespace {

using namespace instrument_parameter;

// --- The pending notes and values -------------------------------------------

class FakeInstrument : public HostedSlot {
 public:
  struct Note {
    int32_t delta;
    int status, note, velocity;
    bool operator==(const Note&) const = default;
  };
  bool isReady() const override { return true; }
  float* inputBuffer(int) override { return nullptr; }
  float* outputBuffer(int) override { return nullptr; }
  void process(int32_t) override {}
  void sendEvents(vst::VstEvents* events) override {
    std::vector<Note> block;
    for (int32_t i = 0; i < events->numEvents; ++i) {
      const auto* e = reinterpret_cast<const vst::VstMidiEvent*>(events->events[i]);
      EXPECT_EQ(e->type, vst::kVstMidiType);
      EXPECT_EQ(e->byteSize, 32);
      EXPECT_EQ(e->flags, vst::kVstMidiEventIsRealtime);
      block.push_back({e->deltaFrames, static_cast<uint8_t>(e->midiData[0]),
                       static_cast<uint8_t>(e->midiData[1]), static_cast<uint8_t>(e->midiData[2])});
    }
    blocks.push_back(block);
  }
  void setParameter(int32_t index, float value) override { parameters.push_back({index, value}); }
  bool takesPrivateParameters() const override { return ours; }

  bool ours = true;
  std::vector<std::vector<Note>> blocks;
  std::vector<std::pair<int32_t, float>> parameters;
};

TEST(InstrumentLink, NotesGoOutInTimeOrderAndLaterOnesWaitForTheirBlock) {
  InstrumentLink link;
  FakeInstrument instrument;
  // Before prepare (no instrument was ever there) notes have nowhere to wait.
  EXPECT_FALSE(link.postFromRender({0, 0x90, 36, 100}));
  EXPECT_FALSE(link.post({0, 0x90, 36, 100}));
  link.deliver(instrument, 512);
  link.discard();
  EXPECT_TRUE(instrument.blocks.empty());
  link.prepare();
  link.postFromRender({300, 0x90, 36, 100});
  link.postFromRender({10, 0x90, 37, 90});
  link.postFromRender({700, 0x80, 36, 0});  // beyond this block of 512
  link.postFromRender({10, 0x80, 38, 0});   // same time: stays after the first
  link.post({0, 0x90, 40, 127});            // a preview
  link.prepare();                           // again: keeps what waits
  link.deliver(instrument, 512);
  ASSERT_EQ(instrument.blocks.size(), 1u);
  EXPECT_EQ(instrument.blocks[0],
            (std::vector<FakeInstrument::Note>{
                {0, 0x90, 40, 127}, {10, 0x90, 37, 90}, {10, 0x80, 38, 0}, {300, 0x90, 36, 100}}));
  EXPECT_EQ(link.pendingFromRender(), 1);
  link.deliver(instrument, 512);
  ASSERT_EQ(instrument.blocks.size(), 2u);
  EXPECT_EQ(instrument.blocks[1], (std::vector<FakeInstrument::Note>{{188, 0x80, 36, 0}}));
  link.deliver(instrument, 512);
  EXPECT_EQ(instrument.blocks.size(), 2u);  // no empty blocks
}

TEST(InstrumentLink, AFullListDropsTheNewestAndABusyListWaitsOneBlock) {
  InstrumentLink link;
  link.prepare();
  FakeInstrument instrument;
  for (int i = 0; i < kInstrumentEventCapacity; ++i) {
    EXPECT_TRUE(link.postFromRender({i % 7, 0x90, static_cast<uint8_t>(i % 128), 1}));
  }
  EXPECT_FALSE(link.postFromRender({0, 0x90, 1, 2}));
  link.deliver(instrument, 64);
  ASSERT_EQ(instrument.blocks.size(), 1u);
  EXPECT_EQ(instrument.blocks[0].size(), static_cast<size_t>(kInstrumentEventCapacity));
  for (const FakeInstrument::Note& note : instrument.blocks[0]) EXPECT_EQ(note.velocity, 1);

  // Another thread is appending: the render does not wait for it.
  link.post({0, 0x90, 50, 60});
  link.lockShared();
  link.deliver(instrument, 64);
  EXPECT_EQ(instrument.blocks.size(), 1u);
  link.unlockShared();
  link.deliver(instrument, 64);
  ASSERT_EQ(instrument.blocks.size(), 2u);
  EXPECT_EQ(instrument.blocks[1], (std::vector<FakeInstrument::Note>{{0, 0x90, 50, 60}}));
}

TEST(InstrumentLink, PrivateValuesReachOnlyOurInstrumentsWithTheLatestValue) {
  InstrumentLink link;
  FakeInstrument foreign;
  foreign.ours = false;
  link.setParameter(kTuneVelocity + 3, 0.3f);
  link.deliver(foreign, 64);
  EXPECT_TRUE(foreign.parameters.empty());

  FakeInstrument ours;
  link.setParameter(kTuneVelocity + 3, 0.3f);
  link.setParameter(kTuneVelocity + 3, 0.4f);  // within one block: the later value
  link.setParameter(kLevelVelocityShort, 0.7f);
  link.setParameter(kTuneScale + 12 * 15 + 11, 1.0f);
  link.setParameter(5, 1.0f);        // not an index of the link
  link.setParameter(0x10200, 1.0f);  // nor this
  link.deliver(ours, 64);
  EXPECT_EQ(ours.parameters,
            (std::vector<std::pair<int32_t, float>>{{kTuneVelocity + 3, 0.4f},
                                                    {kLevelVelocityShort, 0.7f},
                                                    {kTuneScale + 12 * 15 + 11, 1.0f}}));
  link.deliver(ours, 64);
  EXPECT_EQ(ours.parameters.size(), 3u);  // sent once
}

// --- Through the drum machine -----------------------------------------------

// Sign changes of a signal: twice the frequency times the duration of a tone.
int signChanges(const std::vector<float>& x, int from, int to) {
  int changes = 0;
  for (int i = from + 1; i < to; ++i) {
    if ((x[static_cast<size_t>(i - 1)] < 0.0f) != (x[static_cast<size_t>(i)] < 0.0f)) ++changes;
  }
  return changes;
}

float peak(const std::vector<float>& x) {
  float p = 0.0f;
  for (float v : x) p = std::max(p, std::fabs(v));
  return p;
}

TEST(InstrumentSlot, EachTrackSoundsTheInstrumentsOutputTwoPlusItsIndex) {
  // The full instrument: every track with synth on sounds its own output.
  {
    InstrumentRig rig("Vemo");
    PatternStore& p = rig.drums->patterns();
    p.velocity[0][0][0] = 127.0f;
    p.velocity[3][0][0] = 127.0f;
    rig.synth(0, 0.0f);
    rig.synth(3, 0.0f);
    rig.play();
    const auto out = rig.render(4096);
    // 4096 samples at 44.1 kHz: note 36 (65.4 Hz) changes sign 12 times,
    // note 39 (77.8 Hz) 14 times.
    EXPECT_EQ(signChanges(out[2 + 0], 0, 4096), 12);
    EXPECT_EQ(signChanges(out[2 + 3], 0, 4096), 14);
    for (int t : {1, 2, 4, 5, 11}) EXPECT_EQ(peak(out[static_cast<size_t>(2 + t)]), 0.0f) << t;
    EXPECT_GT(peak(out[0]), 0.1f);
  }
  // Four outputs: channels 2 and 3 serve tracks 0 and 1; track 2 would read
  // channel 4, which the instrument does not have: silence, nothing read
  // past its outputs.
  {
    InstrumentRig rig("Short");
    PatternStore& p = rig.drums->patterns();
    for (int t = 0; t < 3; ++t) {
      p.velocity[t][0][0] = 127.0f;
      rig.synth(t, 0.0f);
    }
    rig.play();
    const auto out = rig.render(4096);
    EXPECT_GT(peak(out[2 + 0]), 0.1f);
    EXPECT_GT(peak(out[2 + 1]), 0.1f);
    EXPECT_EQ(peak(out[2 + 2]), 0.0f);
  }
}

TEST(InstrumentSlot, TheMixCrossfadesInstrumentAndSample) {
  // Track 0 has a sample and a step; the per-track output (before pan).
  const auto renderWith = [](bool synthOn, float mix) {
    InstrumentRig rig("Vemo");
    rig.giveSample(0, kBurstSample, drumFrames(5, 20000));
    rig.drums->patterns().velocity[0][0][0] = 127.0f;
    if (synthOn) rig.synth(0, mix);
    // The source gains glide to their new targets (from 0.5 each while synth
    // is off) before the step plays.
    rig.render(32768);
    rig.play();
    return rig.render(4096)[2];
  };
  const std::vector<float> sample = renderWith(false, 0.0f);
  const std::vector<float> synthAlone =
      renderWith(true, 0.0f);                              // "SYNTH": the sample is not played
  const std::vector<float> both = renderWith(true, 0.5f);  // "SY SA"
  const std::vector<float> sampleAlone = renderWith(true, 1.0f);  // "SAMPLE"
  ASSERT_GT(peak(sample), 0.1f);
  ASSERT_GT(peak(synthAlone), 0.1f);
  double sumError = 0.0, sampleError = 0.0;
  for (size_t i = 0; i < both.size(); ++i) {
    sumError = std::max(sumError, std::fabs(double{both[i]} - sample[i] - synthAlone[i]));
    sampleError = std::max(sampleError, std::fabs(double{sampleAlone[i]} - sample[i]));
  }
  EXPECT_LT(sumError, 1e-5);     // at the middle, both at their full crossfade gains
  EXPECT_LT(sampleError, 1e-5);  // the instrument's gain is 0.0000005 there
  // The instrument part is half the voice gain: a cosine of level 1 peaks near 0.5.
  EXPECT_NEAR(peak(synthAlone), 0.5f, 0.01f);
}

TEST(InstrumentSlot, TracksSendChokeTuneAndVelocityValuesToOurInstrumentOnly) {
  for (const std::string instrument : {"Vemo", "Other"}) {
    SCOPED_TRACE(instrument);
    InstrumentRig rig(instrument);
    TrackSettings& s = rig.drums->trackSettings();
    for (int t : {0, 1, 3}) s.set(t, Setting::Choke, 1.0f);  // track 3 plays no instrument
    rig.synth(0, 0.0f);
    rig.synth(1, 0.0f);
    rig.synth(2, 0.0f);
    rig.render(256);
    // Host MIDI starts track 0 (its note stays with the sample voice).
    rig.midi(0, 0x90, 36, 100);
    rig.drums->setParameter(20 * 2 + 6, 0.37f);  // track 2's tune velocity
    rig.drums->setParameter(20 * 1 + 5, 0.25f);  // track 1's level velocity
    rig.drums->setParameter(20 * 0 + 4, 0.75f);  // track 0's tune
    rig.drums->instrumentEditorOpened(1);        // the editor's instrument window, for track 1
    rig.drums->setKnobMode(2);
    rig.render(512);
    rig.render(256);  // values sent in a block reach the instrument by its next
    if (instrument == "Other") {
      EXPECT_TRUE(rig.parameters().empty());
      continue;
    }
    EXPECT_EQ(rig.sent(kChoke + 1), std::vector<float>{0.0f});
    EXPECT_EQ(rig.sent(kChoke + 3), std::vector<float>{0.0f});
    EXPECT_TRUE(rig.sent(kChoke + 2).empty());
    EXPECT_TRUE(rig.sent(kChoke + 0).empty());
    EXPECT_EQ(rig.sent(kTuneVelocity + 2).back(), 0.3f);
    EXPECT_EQ(rig.sent(kLevelVelocityShort), std::vector<float>{0.25f});
    EXPECT_EQ(rig.sent(kTune + 0).back(), 0.75f);
    EXPECT_EQ(rig.sent(kSelectedTrack), std::vector<float>{1.0f});
    EXPECT_EQ(rig.sent(kKnobMode), std::vector<float>{2.0f});
    // Switching synth on sent the track's values: level velocity 1 by default.
    EXPECT_EQ(rig.sent(kLevelVelocity + 1), std::vector<float>{1.0f});
    EXPECT_EQ(rig.sent(kTuneScale + 12 * 1 + 4), std::vector<float>{0.0f});  // scale off
    EXPECT_TRUE(rig.sent(kTune + 3).empty());  // synth off: nothing for track 3
    EXPECT_EQ(rig.notesReceived(), 0);         // host notes are not sent
  }
}

TEST(InstrumentSlot, PreviewsAllNotesOffAndThePlaySwitchSendNotes) {
  InstrumentRig rig("Vemo");
  rig.synth(0, 0.0f);
  rig.synth(4, 0.0f);
  EXPECT_TRUE(rig.drums->previewTrack(0, 127));
  EXPECT_FALSE(rig.drums->previewTrack(1, 127));  // synth off: the editor plays the sample
  auto out = rig.render(512);
  EXPECT_EQ(rig.notesReceived(), 1);
  EXPECT_GT(peak(out[2 + 0]), 0.01f);  // while the gains still rise
  EXPECT_TRUE(rig.drums->releaseTrackPreview(0));
  rig.render(512);
  EXPECT_EQ(rig.notesReceived(), 2);
  out = rig.render(512);
  EXPECT_EQ(peak(out[2 + 0]), 0.0f);

  rig.midi(0, 0xB0, 123, 0);  // all notes off: tracks 0 and 4
  rig.render(512);            // sent while this block plays: heard from the next
  rig.render(512);
  EXPECT_EQ(rig.notesReceived(), 4);
  rig.drums->togglePlaySwitch();  // tracks 0 and 4 again
  rig.render(512);
  EXPECT_EQ(rig.notesReceived(), 6);
}

TEST(InstrumentSlot, TheStepClockPlaysTrackNotesAndReleasesOnEmptySteps) {
  InstrumentRig rig("Vemo");
  PatternStore& p = rig.drums->patterns();
  p.velocity[2][0][0] = 64.0f;                     // then empty steps: a note-off at every step
  rig.drums->midiOptions().trackKeys[2] = 200.0f;  // no MIDI note: the instrument still plays
  rig.synth(2, 0.0f);
  rig.play();
  const auto out = rig.render(3 * 5513 + 100);
  // Step 0 sounds for one step (5512.5 samples at 120 BPM) at velocity 64.
  const std::vector<float>& track = out[2 + 2];
  EXPECT_GT(peak({track.begin(), track.begin() + 5512}), 0.15f);
  EXPECT_EQ(peak({track.begin() + 5513, track.end()}), 0.0f);
  EXPECT_EQ(rig.notesReceived(), 4);  // the note-on and three note-offs
}

TEST(InstrumentSlot, TheInstrumentSlotTakesInstrumentsOnly) {
  InstrumentRig rig("");
  const fs::path probe =
      install(testPlugin("VemoSlotProbe"), rig.effectFolder(), libraryFile("Probe"));
  std::string reason;
  EXPECT_FALSE(rig.drums->loadSlotByHand(kInstrumentSlot, probe.string(), reason));
  EXPECT_NE(reason.find("not an instrument"), std::string::npos) << reason;
  EXPECT_EQ(rig.drums->effectSlots().status(kInstrumentSlot).state, SlotState::Empty);
  // Without an instrument nothing is sent.
  rig.synth(0, 0.0f);
  EXPECT_FALSE(rig.drums->previewTrack(0, 100));
}

// --- The instrument's block in the chunk ------------------------------------

TEST(InstrumentSlot, TheChunkNamesTheInstrumentAndRestoresItUnderTheSafePathRule) {
  InstrumentRig saved("Vemo");
  int32_t index = 0;
  ASSERT_EQ(saved.drums->vendorSpecific(kSlotParamCommand, kInstrumentSlot, &index, 0.25f), 1);
  const std::vector<uint8_t> chunk = chunkOf(*saved.drums);
  const std::optional<ProgramChunk> read = readProgramChunk(chunk);
  ASSERT_TRUE(read);
  const std::optional<InstrumentBlock> block = unwrapInstrumentState(read->instrument.state);
  ASSERT_TRUE(block);
  EXPECT_NE(block->path.find(libraryFile("VemoTrackInstrument")), std::string::npos) << block->path;
  EXPECT_EQ(block->state.size(), 32u + 4u);  // one program of one parameter

  // The same effect folder: the instrument comes back with its value.
  {
    InstrumentRig restored("", OutputMode::MultiOutput, saved.effectFolder());
    ASSERT_EQ(restore(*restored.drums, chunk), 1);
    ASSERT_EQ(restored.drums->effectSlots().status(kInstrumentSlot).state, SlotState::Live);
    EXPECT_EQ(restored.instrument()->getParameter(0), 0.25f);
    EXPECT_EQ(chunkOf(*restored.drums), chunk);
  }
  // Another machine without that library: dormant, and written back unchanged.
  {
    InstrumentRig elsewhere("");
    ASSERT_EQ(restore(*elsewhere.drums, chunk), 1);
    const SlotStatus status = elsewhere.drums->effectSlots().status(kInstrumentSlot);
    EXPECT_EQ(status.state, SlotState::Dormant);
    EXPECT_FALSE(status.reason.empty());
    EXPECT_EQ(readProgramChunk(chunkOf(*elsewhere.drums))->instrument, read->instrument);
  }
  // A block naming a library outside the trusted folders is not loaded,
  // nor one whose header is damaged.
  const std::string outside = testPlugin("VemoTrackInstrument");
  std::vector<uint8_t> damaged = wrapInstrumentState(libraryFile("x"), {});
  damaged[8] = 200;  // a path longer than the block
  for (const std::vector<uint8_t>& state : {wrapInstrumentState(outside, block->state), damaged}) {
    ProgramChunk foreign = *read;
    foreign.instrument.state = state;
    InstrumentRig victim("");
    ASSERT_EQ(restore(*victim.drums, writeProgramChunk(foreign)), 1);
    EXPECT_EQ(victim.drums->effectSlots().status(kInstrumentSlot).state, SlotState::Dormant);
    EXPECT_EQ(readProgramChunk(chunkOf(*victim.drums))->instrument.state, state);
  }
}

}  // namespace
}  // namespace vemo::drum::testing
