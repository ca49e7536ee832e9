// Giving tracks their samples, the shared sample list, and the edit lock
// that keeps the render away while engine data is replaced.
#include <gtest/gtest.h>

#include "drum/engine/sample_load.h"
#include "drum_test_rig.h"

namespace vemo::drum {
namespace {

using support::localPath;
using testing::DrumRig;

TEST(SampleImport, TracksWithTheSamePathShareOneRecordReadOnce) {
  DrumRig rig;
  rig.build();
  // Track 0 reads the file once; track 4, given the same path, finds it in the shared list, so
  // reads stay at 1, the list holds one record and track 4 points at index 0.
  rig.giveSample(0, localPath("/kit/snare.wav"), std::vector<int16_t>(1000, 5), 22050);
  rig.drums->setTrackSample(4, localPath("/kit/snare.wav"));
  EXPECT_EQ(rig.files.reads, 1);
  EXPECT_EQ(rig.drums->samples().size(), 1);
  EXPECT_EQ(rig.drums->voice(4).sampleIndex, 0);
  const DrumSample* sample = rig.drums->samples().at(0);
  EXPECT_EQ(sample->frames(), 1000);
  EXPECT_EQ(sample->sampleRate, 22050.0f);
  EXPECT_FALSE(sample->pending);
  // The end position is set to the sample's length of 1000 frames.
  EXPECT_FLOAT_EQ(rig.drums->voice(4).endPos, 1000.0f);
}

TEST(SampleImport, RefusedFilesLeaveTheTrackWithoutSampleOrPath) {
  DrumRig rig;
  rig.build();
  rig.files.files[localPath("/kit/drum.mp3")] = testing::waveFile(std::vector<int16_t>(100, 1));
  rig.files.files[localPath("/kit/noise.wav")] = std::vector<uint8_t>(64, 0x55);
  struct Case {
    std::string path;
    bool reads;
  } cases[] = {{localPath("/kit/drum.mp3"), false},  // refused by name, even holding WAV data
               {localPath("/kit/noise.wav"), true},  // not a WAV file
               {localPath("/kit/missing.wav"), true},
               {"a.wa", false}};  // shorter than 5 characters
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Before each case track 0 gets a good sample, so a refusal must also clear the previous
    // sample, index and path.
    rig.giveSample(0, localPath("/kit/good.wav"), std::vector<int16_t>(100, 1));
    const int readsBefore = rig.files.reads;
    rig.drums->setTrackSample(0, c.path);
    EXPECT_EQ(rig.drums->voice(0).sampleIndex, -1);
    EXPECT_EQ(rig.drums->voice(0).sample, nullptr);
    EXPECT_EQ(rig.drums->trackSamplePath(0), "");
    // The mp3 and the too-short name are refused before any read; the noise file and the missing
    // file each cost one read attempt.
    EXPECT_EQ(rig.files.reads - readsBefore, c.reads ? 1 : 0);
  }
}

TEST(SampleImport, ANewSampleStopsTheVoice) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, localPath("/kit/a.wav"), std::vector<int16_t>(50000, 100));
  rig.midi(0, 0x90, 36, 100);
  rig.render(512);
  // A nonnegative position means the note at 36 is playing; the new sample sets it negative,
  // stopped.
  ASSERT_GE(rig.drums->voice(0).position, 0.0f);
  rig.giveSample(0, localPath("/kit/b.wav"), std::vector<int16_t>(50000, 100));
  EXPECT_LT(rig.drums->voice(0).position, 0.0f);
  rig.render(512);
  EXPECT_LT(rig.drums->voice(0).position, 0.0f);  // it does not start again by itself
}

TEST(SampleImport, OneFileUnderTwoSpellingsOfItsPathIsReadOnce) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, localPath("/kit/snare.wav"), std::vector<int16_t>(1000, 5));
  // Each spelling names the same file once normalised, so it finds track 0's record instead of
  // reading again, while the track reports the path as given.
  for (const char* spelling : {"/kit/./snare.wav", "/kit/../kit/snare.wav", "/kit//snare.wav"}) {
    const std::string path = localPath(spelling);
    rig.drums->setTrackSample(1, path);
    EXPECT_EQ(rig.drums->trackSamplePath(1), path);  // the track keeps the user's spelling
    EXPECT_EQ(rig.drums->voice(1).sample, rig.drums->voice(0).sample.load());
  }
  EXPECT_EQ(rig.files.reads, 1);
  EXPECT_EQ(rig.drums->samples().size(), 1);
}

TEST(SampleImport, SamplesNoTrackPlaysAreFreedSoKitAfterKitTakesNoMoreMemory) {
  DrumRig rig;
  rig.build();
  for (int kit = 0; kit < 20; ++kit) {
    for (int t = 0; t < 12; ++t) {
      const std::string path =
          localPath("/kits/" + std::to_string(kit) + "/" + std::to_string(t) + ".wav");
      // Each sample is 10000 16-bit frames, 20000 bytes; replacing every track must free the
      // previous kit's records, keeping the list at 12 records and 240000 bytes at most.
      rig.giveSample(t, path, std::vector<int16_t>(10000, static_cast<int16_t>(kit)));
    }
    EXPECT_LE(rig.drums->samples().size(), 12);
    EXPECT_LE(rig.drums->samples().bytes(), 12u * 20000u);
  }
  for (int t = 0; t < 12; ++t) {
    ASSERT_NE(rig.drums->voice(t).sample, nullptr);
    EXPECT_EQ(rig.drums->samples().at(rig.drums->voice(t).sampleIndex),
              rig.drums->voice(t).sample.load());
    // Every frame of kit k's samples equals k, so 19 shows each track holds the last kit.
    EXPECT_EQ(rig.drums->voice(t).sample.load()->data[0], 19);
  }
  rig.drums->newKit();
  EXPECT_EQ(rig.drums->samples().size(), 0);
}

// Files are read while the edit lock is down, so a render block run during a read still hears what
// is already playing.
TEST(SampleImport, FilesAreReadAndDecodedWhileTheRestOfTheMachinePlays) {
  DrumRig rig;
  rig.build();
  rig.giveSample(1, localPath("/kit/loop.wav"), std::vector<int16_t>(400000, 16000));
  rig.drums->trackSettings().set(1, Setting::Loop, 1.0f);
  rig.midi(0, 0x90, 37, 127);
  // Track 1 loops a loud sample (16000) started by the note at 37, so a render during a read
  // should hear it above 0.1.
  rig.render(20000);
  // Every read happens with the edit lock down; a render block during the
  // read (as the audio thread would run it) still hears track 1.
  std::vector<int> countsSeen;
  float heard = 0.0f;
  // onRead runs inside each file read: it records the edit lock count and renders a block as the
  // audio thread would.
  rig.files.onRead = [&](const std::string&) {
    countsSeen.push_back(rig.drums->editLock().count());
    const auto out = rig.render(256);
    heard = std::max(heard, std::fabs(out[0][255]));
  };
  rig.files.files[localPath("/kit/new.wav")] = testing::waveFile(std::vector<int16_t>(1000, 1));
  rig.drums->setTrackSample(0, localPath("/kit/new.wav"));
  EXPECT_GT(heard, 0.1f);
  heard = 0.0f;
  // Nothing is read here, so onRead does not run and heard stays 0 through this call.
  rig.drums->setTrackSample(1, localPath("/kit/new.wav"));  // already in the list: nothing read
  rig.files.files[localPath("/kit/fresh.wav")] = testing::waveFile(std::vector<int16_t>(1000, 2));
  void* chunk = nullptr;
  const int32_t size = rig.drums->getChunk(&chunk, true);
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
  const std::string fresh = localPath("/kit/fresh.wav");
  // The path is written over track 2's record, so setChunk must read fresh.wav, again with the
  // lock down.
  std::copy(fresh.c_str(), fresh.c_str() + fresh.size() + 1, bytes.begin() + 64 + 3580 * 2);
  ASSERT_EQ(rig.drums->setChunk(bytes.data(), size, true), 1);
  ASSERT_FALSE(countsSeen.empty());
  for (int count : countsSeen) EXPECT_EQ(count, 0);
  EXPECT_NE(rig.drums->voice(2).sample, nullptr);
  EXPECT_EQ(rig.drums->editLock().count(), 0);
}

TEST(SampleImport, OneLoadTakesAtMostItsShareOfMemory) {
  testing::MemoryFiles files;
  for (const char* name : {"/a.wav", "/b.wav", "/c.wav"}) {
    files.files[localPath(name)] =
        testing::waveFile(std::vector<int16_t>(1000, 1));  // 2000 bytes of frames
  }
  SampleList list;
  // The load's budget is 5000 bytes and each file's frames are 2000: a and b make 4000, c would
  // make 6000.
  SampleLoad load(list, &files, 5000);
  EXPECT_NE(load.prepare(localPath("/a.wav")), nullptr);
  EXPECT_NE(load.prepare(localPath("/b.wav")), nullptr);
  EXPECT_EQ(load.prepare(localPath("/c.wav")),
            nullptr);  // would pass 5000 bytes: refused before reading
  EXPECT_EQ(files.reads, 2);
  // The same file under another spelling costs neither a read nor budget, so bytesRead stays 4000.
  EXPECT_NE(load.prepare(localPath("/./a.wav")), nullptr);  // already read by this load: free
  EXPECT_EQ(load.bytesRead(), 4000u);
  load.publishInto(list);
  EXPECT_EQ(list.size(), 2);
}

TEST(SampleImport, PseudoFilesAreRefusedAtOnce) {
  DrumRig rig;
  rig.build();
  // The system's reader: the kernel's files report size 0 and never end.
  SampleList list;
  SampleLoad load(list, &os::systemFileReader());
  // Each path is refused with no bytes read, so bytesRead stays 0 even for files that never end.
  for (const char* path : {"/proc/self/pagemap", "/dev/zero", "/proc/self/mem", "/dev/urandom"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(load.prepare(path), nullptr);
  }
  EXPECT_EQ(load.bytesRead(), 0u);
}

TEST(EditLock, TheRenderIsSilentWhileItIsRaisedUntilItIsAbandoned) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, localPath("/kit/a.wav"), std::vector<int16_t>(300000, 16000));
  rig.render(20000);
  rig.midi(0, 0x90, 36, 127);
  rig.render(2000);
  // raise with no matching release keeps the lock up.
  rig.drums->editLock().raise();
  auto out = rig.render(256);
  for (float s : out[0]) ASSERT_EQ(s, 0.0f);
  const float position = rig.drums->voice(0).position;
  rig.render(256);
  // The voice position is frozen, so playing resumes where it stopped once the lock lifts.
  EXPECT_EQ(rig.drums->voice(0).position, position);  // nothing moved while locked

  rig.clock.now += 5001;  // raised for more than 5000 ms: taken as abandoned
  out = rig.render(256);
  EXPECT_NE(out[0][100], 0.0f);
  // The abandoned lock is cleared, its count back to 0.
  EXPECT_EQ(rig.drums->editLock().count(), 0);
}

TEST(EditLock, AnOperationStillWorkingUnderTheLockIsNeverTakenForAbandoned) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, localPath("/kit/a.wav"), std::vector<int16_t>(300000, 16000));
  rig.render(20000);
  rig.midi(0, 0x90, 36, 127);
  rig.render(2000);
  {
    // The scope keeps the lock up for its whole life; even 60000 ms later the render stays silent,
    // while a bare raise is dropped after 5000 ms.
    EditLockScope working(rig.drums->editLock());
    rig.clock.now += 60000;
    const auto out = rig.render(512);
    for (float s : out[0]) ASSERT_EQ(s, 0.0f);
  }
  // Leaving the scope releases the lock, and the voice still playing sounds again.
  EXPECT_NE(rig.render(256)[0][100], 0.0f);
}

TEST(EditLock, NoTimeInfoFromTheHostMeansSilence) {
  DrumRig rig;
  rig.build(OutputMode::MultiOutput);
  // With the host giving no time info, every channel of the multi-output build must stay silent.
  testing::TestHost::giveTime = false;
  const auto out = rig.render(128);
  for (const auto& channel : out) {
    for (float s : channel) ASSERT_EQ(s, 0.0f);
  }
}

TEST(SampleRate, ANewRateRetunesVoicesAndTheSameIntegerRateDoesNothing) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, localPath("/kit/a.wav"), std::vector<int16_t>(50000, 100), 48000);
  rig.render(64);
  // A 48000 Hz sample played at 44100 Hz steps 48000 / 44100, about 1.088 frames per output frame.
  EXPECT_FLOAT_EQ(rig.drums->voice(0).rate, 48000.0f / 44100.0f);
  const uint64_t before = rig.clock.now;
  rig.drums->setSampleRate(44100.7f);  // same integer rate
  // Only the integer rate counts: 44100.7 is 44100, so nothing is retuned and the rig clock does
  // not move.
  EXPECT_EQ(rig.clock.now, before);    // no lock was even taken
  rig.drums->setSampleRate(96000.0f);
  EXPECT_EQ(rig.drums->sampleRateInt(), 96000);
  rig.render(64);
  // At 96000 Hz the same sample steps 48000 / 96000 = 0.5, and the retune leaves the lock
  // released.
  EXPECT_FLOAT_EQ(rig.drums->voice(0).rate, 0.5f);
  EXPECT_EQ(rig.drums->editLock().count(), 0);
}

}  // namespace
}  // namespace vemo::drum
