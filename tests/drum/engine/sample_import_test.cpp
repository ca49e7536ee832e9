// Giving tracks their samples, the shared sample list, and the edit lock
// that keeps the render away while engine data is replaced.
#include <gtest/gtest.h>

#include "drum_test_rig.h"

namespace vemo::drum {
namespace {

using testing::DrumRig;

TEST(SampleImport, TracksWithTheSamePathShareOneRecordReadOnce) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, "/kit/snare.wav", std::vector<int16_t>(1000, 5), 22050);
  rig.drums->setTrackSample(4, "/kit/snare.wav");
  EXPECT_EQ(rig.files.reads, 1);
  EXPECT_EQ(rig.drums->samples().size(), 1);
  EXPECT_EQ(rig.drums->voice(4).sampleIndex, 0);
  const DrumSample* sample = rig.drums->samples().at(0);
  EXPECT_EQ(sample->frames(), 1000);
  EXPECT_EQ(sample->sampleRate, 22050.0f);
  EXPECT_FALSE(sample->pending);
  EXPECT_FLOAT_EQ(rig.drums->voice(4).endPos, 1000.0f);
}

TEST(SampleImport, RefusedFilesLeaveTheTrackWithoutSampleOrPath) {
  DrumRig rig;
  rig.build();
  rig.files.files["/kit/drum.mp3"] = testing::waveFile(std::vector<int16_t>(100, 1));
  rig.files.files["/kit/noise.wav"] = std::vector<uint8_t>(64, 0x55);
  struct Case {
    const char* path;
    bool reads;
  } cases[] = {{"/kit/drum.mp3", false},  // refused by name, even holding WAV data
               {"/kit/noise.wav", true},  // not a WAV file
               {"/kit/missing.wav", true},
               {"a.wa", false}};          // shorter than 5 characters
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    rig.giveSample(0, "/kit/good.wav", std::vector<int16_t>(100, 1));
    const int readsBefore = rig.files.reads;
    rig.drums->setTrackSample(0, c.path);
    EXPECT_EQ(rig.drums->voice(0).sampleIndex, -1);
    EXPECT_EQ(rig.drums->voice(0).sample, nullptr);
    EXPECT_EQ(rig.drums->trackSamplePath(0), "");
    EXPECT_EQ(rig.files.reads - readsBefore, c.reads ? 1 : 0);
  }
}

TEST(SampleImport, ANewSampleStopsTheVoice) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(50000, 100));
  rig.midi(0, 0x90, 36, 100);
  rig.render(512);
  ASSERT_GE(rig.drums->voice(0).position, 0.0f);
  rig.giveSample(0, "/kit/b.wav", std::vector<int16_t>(50000, 100));
  EXPECT_LT(rig.drums->voice(0).position, 0.0f);
  rig.render(512);
  EXPECT_LT(rig.drums->voice(0).position, 0.0f);  // it does not start again by itself
}

TEST(EditLock, TheRenderIsSilentWhileItIsRaisedUntilItIsAbandoned) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(300000, 16000));
  rig.render(20000);
  rig.midi(0, 0x90, 36, 127);
  rig.render(2000);
  rig.drums->editLock().raise();
  auto out = rig.render(256);
  for (float s : out[0]) ASSERT_EQ(s, 0.0f);
  const float position = rig.drums->voice(0).position;
  rig.render(256);
  EXPECT_EQ(rig.drums->voice(0).position, position);  // nothing moved while locked

  rig.clock.now += 5001;  // raised for more than 5000 ms: taken as abandoned
  out = rig.render(256);
  EXPECT_NE(out[0][100], 0.0f);
  EXPECT_EQ(rig.drums->editLock().count(), 0);
}

TEST(EditLock, NoTimeInfoFromTheHostMeansSilence) {
  DrumRig rig;
  rig.build(OutputMode::MultiOutput);
  testing::TestHost::giveTime = false;
  const auto out = rig.render(128);
  for (const auto& channel : out) {
    for (float s : channel) ASSERT_EQ(s, 0.0f);
  }
}

TEST(SampleRate, ANewRateRetunesVoicesAndTheSameIntegerRateDoesNothing) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(50000, 100), 48000);
  rig.render(64);
  EXPECT_FLOAT_EQ(rig.drums->voice(0).rate, 48000.0f / 44100.0f);
  const auto before = rig.clock.now;
  rig.drums->setSampleRate(44100.7f);  // same integer rate
  EXPECT_EQ(rig.clock.now, before);     // no lock was even taken
  rig.drums->setSampleRate(96000.0f);
  EXPECT_EQ(rig.drums->sampleRateInt(), 96000);
  rig.render(64);
  EXPECT_FLOAT_EQ(rig.drums->voice(0).rate, 0.5f);
  EXPECT_EQ(rig.drums->editLock().count(), 0);
}

}  // namespace
}  // namespace vemo::drum
