// Program and kit files through the drum machine: saving and loading, the
// refusal message, the program loaded on the first run and by MIDI program
// changes through the timer, and New Kit / New Program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "drum/files/kit_file.h"
#include "drum/files/program_file.h"
#include "platform/os/message_box.h"
#include "state_test_song.h"
#include "tests/support/temporary_folder.h"

namespace vemo::drum {
namespace {

using support::localPath;
using testing::chunkOf;
using testing::DrumRig;
using testing::inApplicationFolder;

// Reads the whole file in binary. A file that cannot be opened yields an empty vector.
std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Registers itself as the message sink while it lives and releases it on destruction. Each message
// is stored as "title|text", so a test can compare the exact sequence of dialogs shown.
class MessageCatcher : public os::MessageSink {
 public:
  MessageCatcher() { os::setMessageSink(this); }
  ~MessageCatcher() override { os::releaseMessageSink(this); }
  void showMessage(std::string_view title, std::string_view text) override {
    messages.emplace_back(std::string(title) + "|" + std::string(text));
  }
  std::vector<std::string> messages;
};

class ProgramFiles : public ::testing::Test {
 protected:
  // A file on disk made readable to a rig, whose files live in memory.
  static void publish(DrumRig& rig, const std::string& path) {
    // Copies the bytes the file has now; later changes on disk are not seen by the rig.
    rig.files.files[path] = fileBytes(path);
  }

  support::TemporaryFolder folder_{"drum-program-files"};
};

TEST_F(ProgramFiles, ASavedProgramLoadsIntoAFreshInstance) {
  DrumRig source;
  source.build();
  buildSong(source);
  const std::string path = folder_ / "My Groove.fxp";
  ASSERT_TRUE(source.drums->saveProgramFile(path));
  EXPECT_EQ(source.drums->settingsSnapshot().programFile, path);
  const std::vector<uint8_t> chunk = chunkOf(*source.drums);
  const std::vector<uint8_t> file = fileBytes(path);
  // The file must match the chunk wrapped with the plugin's unique ID and the file name without
  // its extension.
  EXPECT_EQ(file, writeProgramFile(chunk, source.drums->getAeffect()->uniqueID, "My Groove"));
  EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 20), "16cx");

  DrumRig target;
  target.build();
  // The song's samples must exist in the target's files, or its sample paths would not resolve.
  testing::addSongSamples(target);
  publish(target, path);
  ASSERT_TRUE(target.drums->loadProgramFile(path));
  EXPECT_EQ(chunkOf(*target.drums), chunk);
  EXPECT_EQ(target.drums->settingsSnapshot().programFile, path);
}

TEST_F(ProgramFiles, AFileThatFailsTheHeaderCheckShowsTheMessageAndChangesNothing) {
  DrumRig rig;
  rig.build();
  buildSong(rig);
  const std::vector<uint8_t> before = chunkOf(*rig.drums);
  std::vector<uint8_t> otherKind = writeProgramFile(before, 1, "x");
  // Changing byte 8 makes the header check fail.
  otherKind[8] = 'X';
  rig.files.files["/p/other.fxp"] = otherKind;
  // The chunk is one byte short of the saved one, wrapped in a valid header.
  std::vector<uint8_t> damagedChunk =
      writeProgramFile(std::vector<uint8_t>(before.begin(), before.end() - 1), 1, "x");
  rig.files.files["/p/damaged.fxp"] = damagedChunk;

  MessageCatcher catcher;
  EXPECT_FALSE(rig.drums->loadProgramFile("/p/missing.fxp"));
  EXPECT_FALSE(rig.drums->loadProgramFile("/p/other.fxp"));
  // A missing file and a wrong header show the same message, each followed by the path.
  EXPECT_EQ(catcher.messages,
            (std::vector<std::string>{"VEMO|No Compatible File !\r\n/p/missing.fxp",
                                      "VEMO|No Compatible File !\r\n/p/other.fxp"}));
  // A good header around a chunk the state reader refuses: refused as well,
  // and so is a chunk of 256 bytes, which a file must not use to name a
  // folder for the next chunk's sample export.
  EXPECT_FALSE(rig.drums->loadProgramFile("/p/damaged.fxp"));
  // A 256-byte chunk that begins with '/' and is otherwise zero.
  std::vector<uint8_t> folder(256, 0);
  folder[0] = '/';
  rig.files.files["/p/folder.fxp"] = writeProgramFile(folder, 1, "x");
  EXPECT_FALSE(rig.drums->loadProgramFile("/p/folder.fxp"));
  // None of the four refused files changed the state.
  EXPECT_EQ(chunkOf(*rig.drums), before);
}

// A program file made from a song whose first track plays `velocity` on
// step 0 of pattern `selected`.
std::vector<uint8_t> programWith(float velocity, int selected) {
  // Builds a fresh rig, sets track 0 step 0 of the pattern, selects that pattern, and wraps the
  // chunk with ID 1 and the name "p".
  DrumRig maker;
  maker.build();
  maker.drums->patterns().velocity[0][selected][0] = velocity;
  maker.drums->patterns().settings.selectedPattern = selected;
  return writeProgramFile(chunkOf(*maker.drums), 1, "p");
}

TEST_F(ProgramFiles, TheFirstRunLoadsTheProgramFileOfTheSettings) {
  // The empty last component leaves a trailing separator, so file names can be appended by string
  // concatenation.
  const std::string programs =
      (folder_.path() / "data" / "VEMO Studio" / "Pulsor Drums" / "Programs" / "").string();
  std::filesystem::create_directories(programs);
  std::ofstream(programs + "Other.fxp") << "x";
  const std::vector<uint8_t> program = programWith(77, 3);
  std::ofstream(programs + "PulsorRand.fxp", std::ios::binary)
      .write(reinterpret_cast<const char*>(program.data()),
             static_cast<std::streamsize>(program.size()));

  DrumRig rig;
  rig.environment = testing::userEnvironment(folder_.path().string());
  // The environment and the file are in place before build, because build is where the first run
  // loads the program.
  publish(rig, programs + "PulsorRand.fxp");
  rig.build();
  EXPECT_TRUE(rig.drums->firstRun());
  EXPECT_EQ(rig.drums->patterns().velocity[0][3][0].load(), 77.0f);
  EXPECT_EQ(rig.drums->sequencer().playingPattern(), 3);
  const std::vector<std::string> list = rig.drums->programList();
  // The current program index is the position of PulsorRand.fxp in the program list.
  EXPECT_EQ(rig.drums->getProgram(),
            std::find(list.begin(), list.end(), "PulsorRand.fxp") - list.begin());

  // A later run restores its stored state instead.
  rig.drums->patterns().velocity[0][3][0] = 12;
  // The next rig shares the environment, files and store, so it builds from what this one stored
  // on close and keeps the value 12.
  rig.drums->close();
  DrumRig next;
  next.environment = rig.environment;
  next.files = rig.files;
  next.store = rig.store;
  next.build();
  EXPECT_FALSE(next.drums->firstRun());
  EXPECT_EQ(next.drums->patterns().velocity[0][3][0].load(), 12.0f);
}

TEST_F(ProgramFiles, MidiProgramChangesLoadThroughTheTimer) {
  const std::string programs = (folder_.path() / "").string();
  DrumRig rig;
  for (const auto& [name, velocity] : {std::pair{"a.fxp", 10.0f}, std::pair{"b.fxp", 20.0f}}) {
    const std::vector<uint8_t> program = programWith(velocity, velocity == 20.0f ? 5 : 0);
    std::ofstream(programs + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()),
               static_cast<std::streamsize>(program.size()));
    publish(rig, programs + name);
  }
  // The settings name a.fxp before build, so the rig starts on that program.
  rig.store->writeString(kSettingsKey, "ProgramFile", programs + "a.fxp");
  rig.store->writeString(kSettingsKey, "PluginName", "PulsorDrums");
  rig.build();
  const std::vector<std::string> list = rig.drums->programList();
  ASSERT_EQ(list.size(), 2u);
  // The index of b.fxp depends on the order of the list.
  const int b = list[0] == "b.fxp" ? 0 : 1;
  // An active random layer lets the test check that loading a program clears it.
  rig.drums->patterns().randomLayer[0][3].active = 1;

  rig.midi(0, 0xC0, static_cast<uint8_t>(b), 0);
  rig.render(64);
  // Rendering alone does not load the program.
  EXPECT_EQ(rig.drums->patterns().velocity[0][5][0].load(), 0.0f);  // not on the audio thread
  // The timer tick performs the load requested by the program change.
  rig.instances.tick();
  EXPECT_EQ(rig.drums->patterns().velocity[0][5][0].load(), 20.0f);
  EXPECT_EQ(rig.drums->sequencer().playingPattern(), 5);
  EXPECT_EQ(rig.drums->patterns().randomLayer[0][3].active.load(), 0);
  EXPECT_EQ(rig.drums->getProgram(), b);
}

TEST_F(ProgramFiles, KitsCarryTheSoundsAndLeaveThePatterns) {
  DrumRig source;
  source.build();
  buildSong(source);
  source.drums->trackSettings().set(2, Setting::SynthOn, 1.0f);
  const std::string path = folder_ / "Kit.drs";
  ASSERT_TRUE(source.drums->saveKit(path));
  EXPECT_EQ(source.drums->settingsSnapshot().drumKitFile, path);
  const std::optional<KitFile> kit = readKitFile(fileBytes(path));
  ASSERT_TRUE(kit.has_value());
  EXPECT_EQ(kit->tracks.size(), 12u);
  EXPECT_EQ(kit->tracks[0].samplePath, "\\Samples\\kick.wav");

  DrumRig target;
  target.build();
  testing::addSongSamples(target);
  publish(target, path);
  target.files.files[localPath("/kit/other.wav")] = testing::waveFile(testing::drumFrames(7));
  // The target had its own sample on track 3; after loading the kit, that track must match the
  // source's.
  target.drums->setTrackSample(3, localPath("/kit/other.wav"));  // the kit has no sample there
  // These pattern and random-range values are set only in the target, and they must survive
  // loading the kit.
  target.drums->patterns().velocity[1][2][3] = 44;
  target.drums->trackRandomRanges().set(1, {2, 5, 1});
  ASSERT_TRUE(target.drums->loadKit(path));
  for (int t = 0; t < 12; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(target.drums->trackSamplePath(t), source.drums->trackSamplePath(t));
    // SynthOn was on for track 2 in the source, yet every track reads 0 after loading.
    EXPECT_EQ(target.drums->trackSettings().get(t, Setting::SynthOn), 0.0f);
    for (const Setting s : {Setting::Level, Setting::Pan, Setting::Tune, Setting::Choke,
                            Setting::Mute, Setting::SampleStart, Setting::TuneScaleOn}) {
      EXPECT_EQ(target.drums->trackSettings().get(t, s), source.drums->trackSettings().get(t, s));
    }
    EXPECT_EQ(target.drums->trackSettings().eq[t].gain[1].load(),
              source.drums->trackSettings().eq[t].gain[1].load());
  }
  // After loading, tuneScale[5][2] must read 0.
  EXPECT_EQ(target.drums->trackSettings().tuneScale[5][2].load(), 0.0f);
  EXPECT_EQ(target.drums->patterns().velocity[1][2][3].load(), 44.0f);
  EXPECT_EQ(target.drums->trackRandomRanges().get(1), (RandomRange{2, 5, 1}));
  EXPECT_FALSE(target.drums->loadKit(folder_ / "missing.drs"));
}

TEST_F(ProgramFiles, NewKitAndNewProgram) {
  DrumRig rig;
  rig.build();
  buildSong(rig);
  // Every sample path is cleared and every level returns to unity, while the patterns keep the
  // song.
  rig.drums->newKit();
  for (int t = 0; t < 12; ++t) {
    EXPECT_EQ(rig.drums->trackSamplePath(t), "");
    EXPECT_EQ(rig.drums->trackSettings().get(t, Setting::Level), kUnityLevel);
  }
  EXPECT_EQ(rig.drums->patterns().velocity[0][0][0].load(), 127.0f);  // patterns stay

  KitFile kit;
  kit.tracks.resize(12);
  kit.tracks[4].samplePath = "\\Samples\\kick.wav";
  kit.tracks[4].values[kValueLevel] = 0.5f;
  // newProgram reads the application folder's Default.drs: track 4 gets its sample and level, and
  // track 0 stays empty.
  rig.files.files[inApplicationFolder("Drum Kits/Default.drs")] = writeKitFile(kit);
  buildSong(rig);
  // Trigger mode is switched on first; after newProgram the play switch must be on.
  rig.drums->setTriggerMode(true);
  rig.drums->newProgram();
  EXPECT_EQ(rig.drums->settingsSnapshot().drumKitFile,
            inApplicationFolder("Drum Kits/Default.drs"));
  EXPECT_EQ(rig.drums->trackSamplePath(4), testing::kKickPath);
  EXPECT_EQ(rig.drums->trackSettings().get(4, Setting::Level), 0.5f);
  EXPECT_EQ(rig.drums->trackSamplePath(0), "");
  EXPECT_EQ(rig.drums->trackSettings().get(0, Setting::Level), kUnityLevel);
  // The patterns are cleared, the play order is back to loop, and the MIDI mute and
  // pattern-trigger keys are reset.
  EXPECT_EQ(rig.drums->patterns().velocity[0][0][0].load(), 0.0f);
  EXPECT_EQ(rig.drums->patterns().settings.playOrder.load(), kPlayLoop);
  EXPECT_EQ(rig.drums->midiOptions().muteMidiKey.load(), 0);
  EXPECT_EQ(rig.drums->midiOptions().patternTriggerKey.load(), -1);
  EXPECT_TRUE(rig.drums->playSwitch());
}

}  // namespace
}  // namespace vemo::drum
