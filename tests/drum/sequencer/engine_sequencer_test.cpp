// The sequencer inside the drum machine under a fake host transport: the
// same song at every block size, a transport started mid-bar, trigger keys,
// the Pattern Random parameter, the companion host and pattern files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../engine/drum_test_rig.h"
#include "drum/engine/companion_host.h"
#include "drum/sequencer/pattern_editing.h"
#include "drum/sequencer/random_layer.h"
#include "drum/sequencer/thread_random.h"

namespace vemo::drum {
namespace {

using testing::DrumRig;
using testing::firstNonZero;
using testing::TestHost;

// A decaying tone, different for every track.
std::vector<int16_t> drumSound(int track, int frames = 4000) {
  std::vector<int16_t> sound(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double tone = std::sin(0.02 * (track + 1) * i) * std::exp(-i / 900.0);
    sound[static_cast<size_t>(i)] = static_cast<int16_t>(20000.0 * tone);
  }
  return sound;
}

// A song on six tracks: two chained patterns of different lengths with
// fills, swing and shaped fill velocities; random patterns in chain order
// Random with random layers regenerated every cycle. The transport starts
// in the middle of a bar at 128 BPM (steps of 5167.97 samples).
void setUpSong(DrumRig& rig) {
  for (int t = 0; t < 6; ++t) rig.giveSample(t, "/kit/" + std::to_string(t) + ".wav", drumSound(t));
  PatternStore& p = rig.drums->patterns();
  for (int s = 0; s < 16; s += 4) p.velocity[0][0][s] = 120.0f;
  for (int s = 2; s < 16; s += 4) p.velocity[1][0][s] = 90.0f;
  p.velocity[2][0][7] = 100.0f;
  p.fill[2][0][7] = 3.0f;
  p.velocity[3][0][11] = 110.0f;
  p.fill[3][0][11] = 2.0f;
  for (int s = 0; s < 12; s += 3) p.velocity[0][1][s] = 100.0f;
  p.velocity[4][1][5] = 127.0f;
  p.fill[4][1][5] = 1.0f;
  p.length[1] = 12;
  p.inChain[0] = 1;
  p.inChain[1] = 1;
  p.inChain[2] = 1;  // empty but for the random layer
  p.settings.playOrder = kPlayRandom;
  p.settings.swing = 37;
  p.settings.fillAttenuation = 100;
  p.settings.randomAuto = 1;
  rig.drums->trackRandomRanges().set(5, {2.0f, 5.0f, 2.0f});
  TestHost::time.tempo = 128.0;
  TestHost::time.samplePos = 30001.0;
}

TEST(SequencerInEngine, TheSameSongRendersIdenticallyAtEveryBlockSize) {
  constexpr int kFrames = 44100 * 6;
  std::vector<float> reference;
  // 20000 is longer than the engine renders at once: it is done in pieces.
  for (int block : {32, 64, 256, 1024, 4096, 20000}) {
    SCOPED_TRACE(block);
    DrumRig rig;
    rig.build();
    setUpSong(rig);
    threadRandom().state = 1;  // the render thread's generator, as fresh
    const std::vector<std::vector<float>> out = rig.render(kFrames, block);
    if (reference.empty()) {
      reference = out[0];
      const auto sounding = [](float v) { return v != 0.0f; };
      ASSERT_GT(std::count_if(reference.begin(), reference.end(), sounding), kFrames / 5);
      continue;
    }
    for (int i = 0; i < kFrames; ++i) {
      const size_t at = static_cast<size_t>(i);
      ASSERT_EQ(out[0][at], reference[at]) << "sample " << i;
    }
  }
}

TEST(SequencerInEngine, ATransportStartedMidBarPlaysTheStepDueThere) {
  for (int block : {64, 4096}) {
    DrumRig rig;
    rig.build();
    rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(3000, 9000));
    rig.drums->patterns().velocity[0][0][4] = 127.0f;  // step 4 starts at 22050
    TestHost::time.samplePos = 19293.0;                // 3.5 steps in
    const std::vector<std::vector<float>> out = rig.render(8192, block);
    // The voice starts at the step's sample; its first tick still has
    // velocity gain 0, so sound begins one sample later.
    EXPECT_EQ(firstNonZero(out[0]), 22050 - 19293 + 1) << block;
  }
}

TEST(SequencerInEngine, TriggerKeysChoosePatternsAndPlayNoTrack) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(3000, 9000));
  rig.drums->midiOptions().patternTriggerKey = 60;
  rig.drums->midiOptions().trackKeys[0] = 62.0f;  // shares a trigger key
  TestHost::time.flags = vst::kVstTempoValid;     // transport stopped
  rig.midi(0, 0x90, 62, 100);
  const std::vector<std::vector<float>> out = rig.render(512);
  EXPECT_EQ(rig.drums->sequencer().playingPattern(), 2);
  EXPECT_EQ(rig.drums->patterns().selectedPattern(), 2);
  EXPECT_EQ(firstNonZero(out[0]), -1);  // consumed: track 0 is silent

  rig.drums->setTriggerMode(true);
  EXPECT_FALSE(rig.drums->playSwitch());
  rig.midi(0, 0x90, 75, 100);  // pattern 15
  rig.render(64);
  EXPECT_TRUE(rig.drums->playSwitch());
  EXPECT_EQ(rig.drums->sequencer().playingPattern(), 15);
  rig.midi(0, 0x80, 75, 0);
  rig.render(64);
  EXPECT_FALSE(rig.drums->playSwitch());
  rig.midi(0, 0x90, 76, 100);  // key + 16: an ordinary note
  rig.render(64);
  EXPECT_FALSE(rig.drums->playSwitch());
}

TEST(SequencerInEngine, ThePatternRandomParameterFillsTheTracksRandomLayer) {
  DrumRig rig;
  rig.build();
  const auto notes = [&](int track) {
    int count = 0;
    for (const RandomNote& n : rig.drums->patterns().randomLayer[track]) count += n.active.load();
    return count;
  };
  rig.drums->setParameter(20 * 3 + 8, 0.5f);  // 8 notes in 16 steps
  EXPECT_EQ(notes(3), 8);
  EXPECT_EQ(rig.drums->getParameter(20 * 3 + 8), 0.0f);
  rig.drums->setParameter(20 * 3 + 8, 0.0f);
  EXPECT_EQ(notes(3), 0);
}

TEST(SequencerInEngine, UnderTheCompanionHostTheInternalClockPlays) {
  DrumRig rig;
  TestHost::version = kCompanionHostVersion;
  rig.build();
  rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(3000, 9000));
  rig.drums->patterns().velocity[0][0][1] = 127.0f;  // at 5512
  TestHost::time.flags = vst::kVstTempoValid;        // the host's transport is stopped
  TestHost::time.samplePos = 1e6;
  const std::vector<std::vector<float>> out = rig.render(8192, 256);
  EXPECT_EQ(firstNonZero(out[0]), 5512 + 1);  // the voice's first tick is silent
  EXPECT_EQ(rig.drums->sequencer().internalPosition(), 8192.0);
}

TEST(SequencerInEngine, PatternFilesGoThroughTheFileServiceAndKeepTheirTracks) {
  DrumRig writer;
  writer.build();
  writer.drums->midiOptions().trackKeys[0] = 40.0f;  // track 0 now plays note 40
  writer.drums->patterns().velocity[0][3][6] = 99.0f;
  writer.drums->patterns().inChain[3] = 1;

  DrumRig reader;
  reader.build();
  const std::string text = writer.drums->patternSetFileText();
  reader.files.files["/patterns/set.ptn"] = {text.begin(), text.end()};
  reader.drums->patterns().velocity[1][0][0] = 50.0f;
  EXPECT_FALSE(reader.drums->loadPatternSet("/patterns/missing.ptn"));
  EXPECT_EQ(reader.drums->patterns().velocity[1][0][0].load(), 50.0f);  // unchanged
  ASSERT_TRUE(reader.drums->loadPatternSet("/patterns/set.ptn"));
  EXPECT_EQ(reader.drums->patterns().velocity[0][3][6].load(), 99.0f);  // track 0, not 4
  EXPECT_EQ(reader.drums->patterns().velocity[4][3][6].load(), 0.0f);
  EXPECT_EQ(reader.drums->patterns().velocity[1][0][0].load(), 0.0f);

  const std::string one = writer.drums->patternFileText(3);
  reader.files.files["/patterns/one.pat"] = {one.begin(), one.end()};
  ASSERT_TRUE(reader.drums->loadPattern("/patterns/one.pat", 9));
  EXPECT_EQ(reader.drums->patterns().velocity[0][9][6].load(), 99.0f);
  EXPECT_EQ(reader.drums->patterns().inChain[9].load(), 0);
  EXPECT_FALSE(reader.drums->loadPattern("/patterns/one.pat", 16));
}

TEST(SequencerInEngine, PatternFilesAreSavedWhole) {
  DrumRig rig;
  rig.build();
  rig.drums->patterns().velocity[2][5][7] = 88.0f;
  const std::string folder = ::testing::TempDir() + "pattern-save-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  const std::string set = folder + "/set.ptn";
  const std::string one = folder + "/one.pat";
  ASSERT_TRUE(rig.drums->savePatternSet(set));
  ASSERT_TRUE(rig.drums->savePattern(one, 5));
  EXPECT_FALSE(rig.drums->savePattern(folder + "/none.pat", 16));
  EXPECT_FALSE(rig.drums->savePatternSet(folder + "/missing-folder/set.ptn"));
  const auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(contents(set), rig.drums->patternSetFileText());
  EXPECT_EQ(contents(one), rig.drums->patternFileText(5));
  EXPECT_FALSE(std::filesystem::exists(folder + "/none.pat"));
  std::filesystem::remove_all(folder);
}

// The editor and the file readers write the store while the render reads it,
// without a lock (a thread sanitizer build checks that every shared field is
// accessed as such).
TEST(SequencerInEngine, PatternsChangeWhileTheyPlay) {
  DrumRig rig;
  rig.build();
  setUpSong(rig);
  const std::string text = rig.drums->patternSetFileText();
  rig.files.files["/p.ptn"] = {text.begin(), text.end()};
  std::atomic<bool> done{false};
  std::thread editor([&] {
    PatternStore& store = rig.drums->patterns();
    for (int i = 0; !done.load(); ++i) {
      rig.drums->loadPatternSet("/p.ptn");
      store.settings.selectedPattern = i % 3;
      store.settings.playOrder = i % 3;
      rotateLeft(store);
      regenerateRandomLayers(store, rig.drums->trackRandomRanges(), threadRandom());
      rig.drums->setParameter(20 * (i % 12) + 8, 0.25f);
      commitRandomLayers(store);
    }
  });
  rig.render(44100, 128);
  done = true;
  editor.join();
  EXPECT_GE(rig.drums->sequencer().playingPattern(), 0);
  EXPECT_LT(rig.drums->sequencer().playingPattern(), kPatternCount);
}

}  // namespace
}  // namespace vemo::drum
