// The program state through getChunk and setChunk: restore in a fresh
// instance, the integer step bytes, synth off after every load, refused
// blocks, old chunks, sample paths across machines, the sample-export
// folder, and the state kept at close.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "drum/files/program_chunk.h"
#include "drum/files/riff_wav_writer.h"
#include "state_test_song.h"
#include "tests/support/temporary_folder.h"

namespace vemo::drum {
namespace {

using support::localPath;
using testing::chunkOf;
using testing::DrumRig;
using testing::kKickPath;
using testing::kSnarePath;
using testing::restore;
using testing::TestHost;

// Rewinds the host clock, a static member of TestHost that every rig reads, so each render starts
// at sample 0 of the song; only the first output channel is returned.
std::vector<float> renderFromStart(DrumRig& rig, int frames) {
  TestHost::time.samplePos = 0;
  return rig.render(frames, 256)[0];
}

TEST(ProgramState, RestoreInAFreshInstanceRendersIdenticalAudio) {
  DrumRig original;
  original.build();
  buildSong(original);
  // Through its own chunk once, so that its equalisers are set as a load
  // sets them; what the chunk does not carry stays as it was.
  const std::vector<uint8_t> first = chunkOf(*original.drums);
  ASSERT_EQ(restore(*original.drums, first), 1);
  const std::vector<uint8_t> chunk = chunkOf(*original.drums);
  EXPECT_EQ(chunk, first);

  DrumRig fresh;
  fresh.build();
  // Only the sample files are added, not the song's settings, so every setting heard later must
  // come from the chunk; without the files the restored paths would load nothing.
  testing::addSongSamples(fresh);
  ASSERT_EQ(restore(*fresh.drums, chunk), 1);
  EXPECT_EQ(chunkOf(*fresh.drums), chunk);  // write, read, write: the same bytes

  const std::vector<float> a = renderFromStart(original, 3 * 44100);
  const std::vector<float> b = renderFromStart(fresh, 3 * 44100);
  // Three seconds of audio must hold a nonzero sample, so two silent renders cannot pass the loop
  // below; every frame must then match exactly, not just closely.
  ASSERT_GT(testing::firstNonZero(a), -1);
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << i;
}

TEST(ProgramState, SizeOfTheDefaultState) {
  for (const int tracks : {12, 8}) {
    DrumRig rig;
    rig.store->writeDword(kSettingsKey, "ChannelNumber", static_cast<uint32_t>(tracks));
    rig.build();
    const std::vector<uint8_t> chunk = chunkOf(*rig.drums);
    // The default chunk is 1512 bytes plus 3580 per track: 44472 bytes for 12 tracks and 30152 for
    // 8, so the ChannelNumber written before build decides the size.
    EXPECT_EQ(chunk.size(), 1512u + 3580u * static_cast<size_t>(tracks));
    const std::optional<ProgramChunk> read = readProgramChunk(chunk);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->tracks.size(), static_cast<size_t>(tracks));
    EXPECT_EQ(read->versionText, "1.50");
  }
}

TEST(ProgramState, StepBytesKeepTheIntegerPart) {
  DrumRig a;
  a.build();
  // Step values go into the chunk as bytes: the restoring instance sees 1.5, 100.7 and 2.9 cut to
  // 1, 100 and 2, not rounded to 2, 101 and 3.
  a.drums->patterns().hold[2][3][4] = 1.5f;
  a.drums->patterns().velocity[2][3][4] = 100.7f;
  a.drums->patterns().fill[2][3][4] = 2.9f;
  a.drums->patterns().velocity[2][3][5] = 300.0f;  // beyond a byte: held to 127
  DrumRig b;
  b.build();
  ASSERT_EQ(restore(*b.drums, chunkOf(*a.drums)), 1);
  EXPECT_EQ(b.drums->patterns().hold[2][3][4].load(), 1.0f);
  EXPECT_EQ(b.drums->patterns().velocity[2][3][4].load(), 100.0f);
  EXPECT_EQ(b.drums->patterns().fill[2][3][4].load(), 2.0f);
  EXPECT_EQ(b.drums->patterns().velocity[2][3][5].load(), 127.0f);
}

TEST(ProgramState, NoTrackHasSynthOnAfterALoad) {
  DrumRig source;
  source.build();
  for (int t = 0; t < 12; ++t) source.drums->trackSettings().set(t, Setting::SynthOn, 1.0f);
  const std::vector<uint8_t> twelve = chunkOf(*source.drums);
  DrumRig eightTracks;
  eightTracks.store->writeDword(kSettingsKey, "ChannelNumber", static_cast<uint32_t>(8));
  eightTracks.build();
  for (int t = 0; t < 8; ++t) eightTracks.drums->trackSettings().set(t, Setting::SynthOn, 1.0f);
  const std::vector<uint8_t> eight = chunkOf(*eightTracks.drums);

  // Both chunks go into a 12-track target with synth on everywhere; all 12 tracks end with synth
  // off, including tracks 8 to 11, which the 8-track chunk has no records for.
  for (const auto* chunk : {&twelve, &eight}) {
    DrumRig target;
    target.build();
    for (int t = 0; t < 12; ++t) target.drums->trackSettings().set(t, Setting::SynthOn, 1.0f);
    ASSERT_EQ(restore(*target.drums, *chunk), 1);
    for (int t = 0; t < 12; ++t)
      EXPECT_EQ(target.drums->trackSettings().get(t, Setting::SynthOn), 0.0f) << t;
  }
}

TEST(ProgramState, RefusedBlocksChangeNothing) {
  DrumRig rig;
  rig.build();
  buildSong(rig);
  // The song state before any refused block; after each refusal getChunk must return exactly these
  // bytes.
  const std::vector<uint8_t> before = chunkOf(*rig.drums);
  DrumRig other;
  other.build();
  const std::vector<uint8_t> good = chunkOf(*other.drums);
  std::vector<uint8_t> oversized = good;
  oversized.resize(good.size() + 100);
  std::vector<uint8_t> hostileSize = good;
  // Index 43283 is 64 + 42960 + 256 + 3, past the header and the twelve track records; 0x7F in the
  // fourth byte of a length stored lowest byte first, as the size at bytes 0 to 3 is, makes it
  // near 2^31.
  hostileSize[64 + 12 * 3580 + 256 + 3] = 0x7F;  // first state "2 GB" long
  std::vector<uint8_t> newer = good;
  // The format sits at bytes 4 and 5 lowest byte first and at 10 and 11 highest byte first
  // (asFormat1400 writes 1400 as 0x78 0x05 and 0x05 0x78); 0xC9 in place of 0x78 in both gives
  // 0x05C9, 1481.
  newer[4] = 0xC9, newer[11] = 0xC9;  // format 1481 in both copies
  // In order: one byte short, only the first 100 bytes, 100 bytes too many, the huge inner length,
  // the newer format, 5000 bytes of 0xFF, and three bytes.
  const std::vector<uint8_t> cases[] = {std::vector<uint8_t>(good.begin(), good.end() - 1),
                                        std::vector<uint8_t>(good.begin(), good.begin() + 100),
                                        oversized,
                                        hostileSize,
                                        newer,
                                        std::vector<uint8_t>(5000, 0xFF),
                                        {1, 2, 3}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(restore(*rig.drums, cases[i]), 0);
    EXPECT_EQ(chunkOf(*rig.drums), before);
  }
  EXPECT_EQ(rig.drums->setChunk(nullptr, 100, true), 0);
}

TEST(ProgramState, ValuesBeyondTheirControlsAreHeldToThem) {
  const std::string kitSample = localPath("/kit/a.wav");
  DrumRig rig;
  rig.build();
  rig.files.files[kitSample] = testing::waveFile(testing::drumFrames(6, 40000));
  rig.drums->setTrackSample(0, kitSample);
  rig.drums->patterns().velocity[0][0][0] = 127;
  std::optional<ProgramChunk> chunk = readProgramChunk(chunkOf(*rig.drums));
  ASSERT_TRUE(chunk.has_value());
  auto& values = chunk->tracks[0].values;
  // The chunk is decoded, pushed past each control's range and encoded again, so the load meets
  // values no control produces; each is held to the nearest end, 1e30 to 1 and -5 to 0.
  values[kValueLevel] = 1e30f;
  values[kValueEqOnSample] = 3e32f;
  values[kValueEqOnSynth] = -5.0f;
  values[kValueEqFirstBand + 2] = 50.0f;  // band 0 gain
  values[kValueEqFirstBand + 4] = -9.0f;  // band 1 Q
  values[kValueTune] = std::nanf("");
  // The offsets fit three values per band with the gain last, so +8 is band 2's gain, checked
  // below as -1e9 held to -1.
  chunk->master[kMasterEqFirstBand + 8] = -1e9f;
  ASSERT_EQ(restore(*rig.drums, writeProgramChunk(*chunk)), 1);
  const TrackSettings& s = rig.drums->trackSettings();
  EXPECT_EQ(s.get(0, Setting::Level), 1.0f);
  EXPECT_EQ(s.eqOnSample[0].load(), 1.0f);
  EXPECT_EQ(s.eqOnSynth[0].load(), 0.0f);
  EXPECT_EQ(s.eq[0].gain[0].load(), 1.0f);
  EXPECT_EQ(s.eq[0].q[1].load(), 0.0f);
  EXPECT_EQ(s.get(0, Setting::Tune), 0.0f);
  EXPECT_EQ(rig.drums->masterEqSettings().gain[2].load(), -1.0f);
  // Track 0 has a 40000-frame sample and velocity 127 at step 0, so the render must sound, and
  // every output sample must stay finite after the extreme values.
  TestHost::time.samplePos = 0;
  const std::vector<std::vector<float>> out = rig.render(20000);
  ASSERT_GT(testing::firstNonZero(out[0]), -1);
  for (float x : out[0]) ASSERT_TRUE(std::isfinite(x));
}

// The same 8-track state in the layout of format 1400: no track count,
// version text at 12, records from 44.
std::vector<uint8_t> asFormat1400(const std::vector<uint8_t>& current) {
  if (current.size() < 64) return {};  // no records: nothing to move
  // The old layout is 20 bytes shorter, records starting at 44 instead of 64, so the 30152-byte
  // 8-track chunk becomes 30132 bytes.
  std::vector<uint8_t> old(44 + current.size() - 64, 0);
  // 1400 is 0x0578, written lowest byte first at bytes 4 and 5 and highest byte first at 10 and
  // 11, with zeros between.
  const uint8_t format[8] = {0x78, 0x05, 0, 0, 0, 0, 0x05, 0x78};
  std::copy(format, format + 8, old.begin() + 4);
  old[12] = '1', old[13] = '.', old[14] = '4', old[15] = '0';
  std::copy(current.begin() + 64, current.end(), old.begin() + 44);
  for (int i = 0; i < 4; ++i)
    old[static_cast<size_t>(i)] = static_cast<uint8_t>(old.size() >> (8 * i));
  return old;
}

TEST(ProgramState, AnOldChunkWithoutTrackCountRestoresEightTracks) {
  const std::string kitSample = localPath("/kit/a.wav");
  DrumRig eight;
  eight.store->writeDword(kSettingsKey, "ChannelNumber", static_cast<uint32_t>(8));
  eight.build();
  eight.files.files[kitSample] = testing::waveFile(testing::drumFrames(4));
  eight.drums->setTrackSample(7, kitSample);
  eight.drums->patterns().velocity[7][0][0] = 99;
  // Track 7, the last record, carries a sample and velocity 99, so the load of the converted chunk
  // can be checked at its far end.
  const std::vector<uint8_t> old = asFormat1400(chunkOf(*eight.drums));
  ASSERT_EQ(programChunkKind(old), ChunkKind::Numbered);

  DrumRig twelve;
  twelve.build();
  twelve.files = eight.files;
  twelve.drums->setTrackSample(8, kitSample);
  twelve.drums->setTrackSample(7, kitSample);
  twelve.drums->patterns().velocity[8][0][0] = 55;
  twelve.files.files[kitSample] = testing::waveFile(testing::drumFrames(4));
  ASSERT_EQ(restore(*twelve.drums, old), 1);
  EXPECT_EQ(twelve.drums->trackSamplePath(7), kitSample);
  EXPECT_EQ(twelve.drums->patterns().velocity[7][0][0].load(), 99.0f);
  // Track 8 is no record of the old chunk: it keeps what it had.
  EXPECT_EQ(twelve.drums->trackSamplePath(8), kitSample);
  EXPECT_EQ(twelve.drums->patterns().velocity[8][0][0].load(), 55.0f);
}

TEST(ProgramState, SamplePathsInsideTheApplicationFolderMoveWithIt) {
  DrumRig a;
  a.build();
  testing::addSongSamples(a);
  a.drums->setTrackSample(0, kKickPath);
  a.drums->setTrackSample(1, kSnarePath);
  std::vector<uint8_t> chunk = chunkOf(*a.drums);
  // The kick, inside the application folder, is stored relative to it with backslashes; the snare,
  // outside it, is stored as its full local path.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data() + 64)), "\\Samples\\kick.wav");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data() + 64 + 3580)), kSnarePath);
  // An absolute path of another system names no file here, even one that a
  // path of this system spelt alike would find.
#if defined(_WIN32)
  const std::string foreign = "/home/drummer/hat.wav";
#else
  const std::string foreign = "C:\\Program Files\\VEMO Studio\\Pulsor Drums\\hat.wav";
#endif
  // The path with its terminator (end() + 1 would step past the string).
  std::copy(foreign.c_str(), foreign.c_str() + foreign.size() + 1, chunk.begin() + 64 + 2 * 3580);

  DrumRig b;
  // b runs under another user environment, so its application folder, where the relative kick path
  // now resolves, lies under /elsewhere.
  b.environment = testing::userEnvironment(localPath("/elsewhere"));
  b.build();
  const std::string movedKick =
      localPath("/elsewhere/data/VEMO Studio/Pulsor Drums/Samples/kick.wav");
  b.files.files[movedKick] = testing::waveFile(testing::drumFrames(9));
  b.files.files[kSnarePath] = testing::waveFile(testing::drumFrames(2));
  // The foreign path has a file under exactly that string, so only the refusal of other systems'
  // absolute paths keeps track 2 empty.
  b.files.files[foreign] = testing::waveFile(testing::drumFrames(5));
  const std::string old = localPath("/kit/old.wav");
  b.files.files[old] = testing::waveFile(testing::drumFrames(5));
  // Track 2 first holds another sample; the empty path after restore shows the load clears a track
  // whose stored path finds nothing, rather than keeping the old sample.
  b.drums->setTrackSample(2, old);
  ASSERT_EQ(restore(*b.drums, chunk), 1);
  EXPECT_EQ(b.drums->trackSamplePath(0), movedKick);
  EXPECT_GE(b.drums->voice(0).sampleIndex, 0);
  EXPECT_EQ(b.drums->trackSamplePath(1), kSnarePath);
  EXPECT_EQ(b.drums->trackSamplePath(2), "");
  EXPECT_EQ(b.drums->voice(2).sampleIndex, -1);
}

TEST(SampleExport, TheNextChunkWritesTheSamplesThereAndStoresTheirNames) {
  const support::TemporaryFolder folder("sample-export");
  DrumRig rig;
  rig.build();
  testing::addSongSamples(rig);
  rig.drums->setTrackSample(0, kKickPath);
  rig.drums->setTrackSample(1, kKickPath);
  rig.drums->setTrackSample(2, kSnarePath);
  rig.drums->trackSettings().set(0, Setting::SampleStart, 0.5f);
  // A different file already named like the snare stays untouched.
  std::ofstream(folder / "snare.wav") << "not a sample";

  // The folder as a host names it, with a trailing separator.
  std::vector<uint8_t> instruction(256, 0);
  const std::string named = (folder.path() / "").string();
  std::copy(named.begin(), named.end(), instruction.begin());
  // A 256-byte block holding only a folder path is taken as an instruction, not a program:
  // setChunk accepts it, and the next getChunk writes the samples there.
  ASSERT_EQ(restore(*rig.drums, instruction), 1);
  const std::vector<uint8_t> chunk = chunkOf(*rig.drums);
  const auto pathAt = [&](int t) {
    return std::string(
        reinterpret_cast<const char*>(chunk.data() + 64 + 3580 * static_cast<size_t>(t)));
  };
  // Named where they were written, so that a restore finds them.
  EXPECT_EQ(pathAt(0), folder / "kick.wav");
  EXPECT_EQ(pathAt(1), folder / "kick.wav");  // the same sample, written once
  // snare.wav is already taken by the unrelated file written above, so the snare gets the suffix
  // -2 instead of overwriting it.
  EXPECT_EQ(pathAt(2), folder / "snare-2.wav");
  EXPECT_EQ(pathAt(3), "");
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  };
  // The whole sample, so that the start and end points keep their meaning.
  const DrumSample* kick = rig.drums->samples().at(rig.drums->voice(0).sampleIndex);
  EXPECT_EQ(read(folder / "kick.wav"), wavFileBytes(1, 44100, kick->data));
  EXPECT_EQ(read(folder / "snare.wav"),
            (std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'm', 'p', 'l', 'e'}));
  // The snare file is 46 bytes plus 2 per frame: 18046 bytes for its 9000 16-bit frames.
  EXPECT_EQ(read(folder / "snare-2.wav").size(), 46u + 2u * 9000u);

  // A fresh instance on a machine that has only the exported files plays them.
  DrumRig fresh;
  fresh.environment = testing::userEnvironment(localPath("/elsewhere"));
  fresh.build();
  for (const char* name : {"kick.wav", "snare-2.wav"})
    fresh.files.files[folder / name] = read(folder / name);
  ASSERT_EQ(restore(*fresh.drums, chunk), 1);
  for (int t : {0, 1, 2}) {
    SCOPED_TRACE(t);
    ASSERT_NE(fresh.drums->voice(t).sample, nullptr);
    // Each restored track, track 1 sharing the kick file included, must play the same frames as
    // the exporting instance.
    EXPECT_EQ(fresh.drums->voice(t).sample.load()->data, rig.drums->voice(t).sample.load()->data);
  }

  // Once only: the next chunk stores the paths again.
  const std::vector<uint8_t> next = chunkOf(*rig.drums);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(next.data() + 64)), "\\Samples\\kick.wav");
  // A relative folder is never written into.
  std::vector<uint8_t> relative(256, 0);
  // A folder of just x is relative: setChunk still accepts the block, but the next chunk keeps the
  // application-relative path and nothing is written.
  relative[0] = 'x';
  ASSERT_EQ(restore(*rig.drums, relative), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunkOf(*rig.drums).data() + 64)),
            "\\Samples\\kick.wav");
}

TEST(ProgramState, TheStateAtCloseComesBackAtTheNextConstruction) {
  DrumRig first;
  first.build();
  buildSong(first);
  const std::vector<uint8_t> chunk = chunkOf(*first.drums);
  // close stores the current chunk in the settings store under kDataKey and kUserPresetValue; the
  // stored bytes must equal the chunk taken just before.
  first.drums->close();
  const std::optional<std::vector<uint8_t>> stored =
      first.store->readBinary(kDataKey, kUserPresetValue);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, chunk);

  DrumRig next;
  // Sharing the store and the files, the next rig loads the stored state during build, so its
  // chunk and track 1's path equal those at close.
  next.store = first.store;
  next.files = first.files;
  next.build();
  EXPECT_EQ(chunkOf(*next.drums), chunk);
  EXPECT_EQ(next.drums->trackSamplePath(1), kSnarePath);
}

}  // namespace
}  // namespace vemo::drum
