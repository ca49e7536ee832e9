// The offline audio export and track samples saved as WAV files: lengths,
// the bytes, the same audio a host render gives, silence for the host while
// it runs, and the sample files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "drum/files/audio_export.h"
#include "drum/files/riff_wav_writer.h"
#include "state_test_song.h"

namespace vemo::drum {
namespace {

using testing::DrumRig;
using testing::TestHost;

// Reads the whole file as raw bytes for a byte-exact comparison.
std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int16_t sampleAt(const std::vector<uint8_t>& file, size_t frame, int channel) {
  // After the 46-byte header each frame is two little-endian 16-bit samples, 4 bytes in all. For
  // example, frame 100 on channel 1 starts at 46 + 400 + 2 = 448.
  const size_t at = 46 + 4 * frame + 2 * static_cast<size_t>(channel);
  return static_cast<int16_t>(file[at] | file[at + 1] << 8);
}

class AudioExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder per process id keeps test processes running in parallel from sharing files.
    // TearDown removes the folder along with everything written into it.
    folder_ = ::testing::TempDir() + "drum-export-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Track 0 plays a kick on every beat of pattern 0, track 1 a hat on the
  // off-beats.
  static void buildGroove(DrumRig& rig) {
    rig.build();
    rig.files.files["/kit/kick.wav"] = testing::waveFile(testing::drumFrames(1, 20000));
    rig.files.files["/kit/hat.wav"] = testing::waveFile(testing::drumFrames(2, 3000));
    rig.drums->setTrackSample(0, "/kit/kick.wav");
    rig.drums->setTrackSample(1, "/kit/hat.wav");
    PatternStore& p = rig.drums->patterns();
    // The indices are velocity[track][pattern][step]. The kick sits on steps 0, 4, 8 and 12 at
    // 120, and the hat on steps 2, 6, 10 and 14 at 70.
    for (int step = 0; step < 16; step += 4) p.velocity[0][0][step] = 120;
    for (int step = 2; step < 16; step += 4) p.velocity[1][0][step] = 70;
    p.settings.playOrder = kPlayLoop;
  }

  std::string folder_;
};

TEST_F(AudioExport, OnePatternInLoopIsTwoSecondsOfWhatTheHostWouldHear) {
  DrumRig exporter;
  buildGroove(exporter);
  const std::string path = folder_ + "/loop.wav";
  EXPECT_EQ(exporter.drums->exportAudio(path), 0);
  const std::vector<uint8_t> file = fileBytes(path);
  // One 16-step pattern at 120 BPM lasts 2 s, which is 88200 stereo frames of 4 bytes each.
  ASSERT_EQ(file.size(), 46u + 88200u * 4u);
  const auto header = wavHeader(2, 44100, 88200 * 4);
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 46),
            std::vector<uint8_t>(header.begin(), header.end()));
  // The export also records its path in the settings.
  EXPECT_EQ(exporter.drums->settingsSnapshot().exportAudioFilePath, path);

  // A fresh instance in the same state, played by the host from bar 1 in
  // blocks of the export's size.
  DrumRig host;
  buildGroove(host);
  TestHost::time.samplePos = 0;
  // Rendering in blocks of kExportBlockFrames puts the block boundaries where the export's are, so
  // per-block processing yields the same samples.
  const std::vector<std::vector<float>> heard = host.render(88200, kExportBlockFrames);
  int differences = 0;
  for (size_t i = 0; i < 88200; ++i) {
    // Each rendered float goes through exportSampleValue, the same conversion the file uses.
    // Mismatches are counted so that one failure reports all of them.
    differences += sampleAt(file, i, 0) != exportSampleValue(heard[0][i]);
    differences += sampleAt(file, i, 1) != exportSampleValue(heard[1][i]);
  }
  EXPECT_EQ(differences, 0);
  // Guards against both sides being silent, which would also compare equal.
  EXPECT_NE(sampleAt(file, 100, 0), 0);

  // Afterwards the host is heard again, from pattern 0, in the old order.
  EXPECT_FALSE(exporter.drums->exportRunning());
  EXPECT_EQ(exporter.drums->sequencer().playingPattern(), 0);
  EXPECT_EQ(exporter.drums->patterns().settings.playOrder.load(), kPlayLoop);
  TestHost::time.samplePos = 0;
  EXPECT_GT(testing::firstNonZero(exporter.render(4096)[0]), -1);
}

TEST_F(AudioExport, AChainPlaysEveryPatternInChainFromTheFirst) {
  DrumRig rig;
  rig.build();
  // Track 0 pushes the output up, track 1 down: the sign tells them apart.
  rig.files.files["/kit/up.wav"] = testing::waveFile(std::vector<int16_t>(2000, 20000));
  rig.files.files["/kit/down.wav"] = testing::waveFile(std::vector<int16_t>(2000, -20000));
  rig.drums->setTrackSample(0, "/kit/up.wav");
  rig.drums->setTrackSample(1, "/kit/down.wav");
  PatternStore& p = rig.drums->patterns();
  p.inChain[1] = 1;
  p.inChain[3] = 1;
  p.length[3] = 32;
  p.velocity[0][1][0] = 127;  // pattern 1
  p.velocity[1][3][0] = 127;  // pattern 3
  p.settings.playOrder = kPlayRandom;
  p.settings.selectedPattern = 7;
  const std::string path = folder_ + "/chain.wav";
  // Only patterns 1 and 3 are in the chain: 16 + 32 = 48 steps, or 6 s. The random play order and
  // selected pattern 7 do not steer the export and are found unchanged afterwards.
  rig.drums->exportAudio(path);
  const std::vector<uint8_t> file = fileBytes(path);
  ASSERT_EQ(file.size(), 46u + 264600u * 4u);  // 48 steps at 120 BPM
  const auto extremes = [&](size_t from, size_t to) {
    int low = 0, high = 0;
    for (size_t i = from; i < to; ++i) {
      low = std::min<int>(low, sampleAt(file, i, 0));
      high = std::max<int>(high, sampleAt(file, i, 0));
    }
    return std::pair{low, high};
  };
  EXPECT_GT(extremes(0, 2000).second, 1000);  // pattern 1 first
  // No negative sample appears in pattern 1's 2 s, because pattern 3's downward hit only comes
  // after it.
  EXPECT_EQ(extremes(0, 88200).first, 0);
  EXPECT_LT(extremes(88200, 90200).first, -1000);  // then pattern 3, one pattern later
  EXPECT_EQ(rig.drums->patterns().settings.playOrder.load(), kPlayRandom);
  EXPECT_EQ(rig.drums->patterns().settings.selectedPattern.load(), 7);
}

TEST_F(AudioExport, AFileThatCannotBeWrittenEndsTheExport) {
  DrumRig rig;
  buildGroove(rig);
  // The missing folder is not created. The export still returns 0 and ends, and the host gets its
  // sound back.
  EXPECT_EQ(rig.drums->exportAudio(folder_ + "/missing/loop.wav"), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/missing"));
  EXPECT_FALSE(rig.drums->exportRunning());
  EXPECT_GT(testing::firstNonZero(rig.render(4096)[0]), -1);
}

TEST_F(AudioExport, TheHostHearsSilenceWhileItRuns) {
  DrumRig rig;
  buildGroove(rig);
  rig.drums->patterns().length[0] = 64;
  for (int step = 0; step < 64; ++step) rig.drums->patterns().velocity[0][0][step] = 100;
  // At 40 BPM, 64 steps take 16 beats, or 24 s, long enough for many host blocks to run during the
  // export.
  TestHost::time.tempo = 40.0;  // 24 seconds of audio
  std::thread exporter([&] { rig.drums->exportAudio(folder_ + "/long.wav"); });
  while (!rig.drums->exportRunning()) std::this_thread::yield();
  int checked = 0;
  while (rig.drums->exportRunning()) {
    // A note-on before each block shows that even live MIDI stays muted.
    rig.midi(0, 0x90, 36, 127);
    const std::vector<std::vector<float>> out = rig.render(256);
    // A block that finished after the export stopped may hold sound, so it is not checked.
    if (!rig.drums->exportRunning()) break;
    for (float s : out[0]) ASSERT_EQ(s, 0.0f);
    ++checked;
  }
  exporter.join();
  // At least one block must have been rendered while the export ran.
  EXPECT_GT(checked, 0);
  // 44100 * 60 * 64 / 4 / 40 = 1058400 frames.
  EXPECT_EQ(fileBytes(folder_ + "/long.wav").size(),
            46u + 4u * static_cast<size_t>(44100.0 * 60 * 64 / 4 / 40));
}

TEST_F(AudioExport, TrackSamplesAreSavedBetweenTheirStartAndEnd) {
  DrumRig rig;
  rig.build();
  std::vector<int16_t> frames(1000);
  // A ramp from -15000 rising by 30 per frame, so any shifted slice would differ from the expected
  // one.
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int16_t>(i * 30 - 15000);
  rig.giveSample(2, "/kit/ramp.wav", frames, 22050);
  TrackSettings& s = rig.drums->trackSettings();
  s.set(2, Setting::SampleStart, 0.25f);
  s.set(2, Setting::SampleEnd, 0.75f);
  rig.drums->trackSettingChanged(2, Setting::SampleEnd);
  const std::string path = folder_ + "/part.wav";
  ASSERT_EQ(rig.drums->saveTrackSampleWav(2, path), 0);
  // 0.25 and 0.75 of 1000 frames keep frames 250 to 749, which is 500 mono frames written at the
  // sample's own rate of 22050 Hz.
  EXPECT_EQ(fileBytes(path), wavFileBytes(1, 22050, std::span(frames).subspan(250, 500)));

  s.set(2, Setting::SampleEnd, 0.25f);  // start and end equal
  // A start equal to the end leaves nothing to save, as do a track with no sample and a track
  // index out of range. Each case returns -1 and writes no file.
  EXPECT_EQ(rig.drums->saveTrackSampleWav(2, folder_ + "/none.wav"), -1);
  EXPECT_EQ(rig.drums->saveTrackSampleWav(3, folder_ + "/none.wav"), -1);  // no sample
  EXPECT_EQ(rig.drums->saveTrackSampleWav(99, folder_ + "/none.wav"), -1);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none.wav"));
}

}  // namespace
}  // namespace vemo::drum
