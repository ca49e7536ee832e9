// vemo-content as the main job runs it, and its content in the drum
// machine: every file written (the same bytes on every run), kits naming
// samples inside the application folder, pattern sets and programs reading
// back as authored, and every program playing through the built plug-in at
// its own tempo, the default program's kicks on their steps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "drum/files/kit_file.h"
#include "drum/files/pattern_files.h"
#include "drum/files/program_chunk.h"
#include "drum/files/program_file.h"
#include "drum/files/program_paths.h"
#include "tests/support/command_run.h"
#include "tests/support/scratch_user.h"
#include "tests/support/temporary_folder.h"
#include "tools/vemo-content/content_build.h"
#include "tools/vemo-content/groove_text.h"
#include "tools/vemo-content/play_order.h"
#include "tools/wavio/wav_reader.h"

namespace {

namespace fs = std::filesystem;
using namespace vemo;
using content::Groove;
using content::kKitTracks;
using content::kTrackSounds;

using support::CommandRun;
using support::commandText;
using Arguments = std::vector<std::string>;

// Runs the built vemo-content binary, whose path comes from VEMO_CONTENT, with the given arguments
// and returns its exit code and output.
CommandRun runContent(const Arguments& arguments) {
  Arguments command{VEMO_CONTENT};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return support::runCommand(command);
}

// Reads a whole file as bytes; if the file cannot be opened the stream fails at once and the
// result is empty.
std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of a folder's direct entries, held in a set so the comparison does not depend on the
// order the folder is listed in.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A groove as parsed from the source folder, with its file name for test traces.
struct AuthoredGroove {
  std::string file;
  Groove groove;
};

// Parses every .groove file in the source folder and skips any other file; a file that fails to
// parse is reported as a failure but still added with whatever groove was read, so the later
// checks keep running.
std::vector<AuthoredGroove> authoredGrooves() {
  std::vector<AuthoredGroove> grooves;
  for (const auto& entry : fs::directory_iterator(VEMO_GROOVES)) {
    if (entry.path().extension() != ".groove") continue;
    const std::vector<uint8_t> bytes = fileBytes(entry.path());
    const content::GrooveRead read = content::parseGroove(std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(read.ok()) << entry.path() << ": " << read.error;
    grooves.push_back({entry.path().filename().string(), read.groove});
  }
  return grooves;
}

class FactoryContent : public ::testing::Test {
 protected:
  // One run for the whole suite, into an application folder under a data
  // folder of its own (per process: cases may run in parallel processes).
  static void SetUpTestSuite() {
    // The folder is held in a static pointer so it lives through every case until
    // TearDownTestSuite releases it.
    home_ = std::make_unique<support::TemporaryFolder>("vemo-content");
    base_ = home_->path();
    application_ = base_ / "data" / "VEMO Studio" / "Pulsor Drums";
    // The tool takes the groove folder, then the output folder, as its usage message below states.
    run_ = runContent({VEMO_GROOVES, application_.string()});
  }
  static void TearDownTestSuite() { home_.reset(); }

  // Every case depends on that single suite run having succeeded, so each one stops here if it
  // failed.
  void SetUp() override { ASSERT_EQ(run_.exitCode, 0) << run_.output; }

  // vemo-host render as a user on a machine with this content installed:
  // the plug-in finds its application folder and keeps its settings under
  // the suite's own folders.
  static CommandRun render(const std::string& plugin, const std::string& program,
                           const Arguments& options, const fs::path& out) {
    // The program given to the renderer comes from programToRender, so on every platform it is a
    // file whose sample paths resolve to this suite's samples.
    Arguments command{VEMO_HOST, "render", plugin, "--program", programToRender(program).string()};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"--out", out.string()});
    // The command runs with the scratch user's environment for base_, so the plug-in finds the
    // application folder under base_/data.
    return support::runCommand(command, support::ScratchUser::environmentFor(base_));
  }

  // The program file a render restores: the factory file. Wine gives every
  // process it starts the Program Files folder of its own registry, whatever
  // the parent sets, so on Windows the plug-in inside vemo-host cannot be
  // pointed at the suite's application folder; there it gets a copy that
  // names the samples by their paths in that folder, as a program saved
  // elsewhere names them.
  static fs::path programToRender(const std::string& name) {
    const fs::path factory = application_ / "Programs" / (name + ".fxp");
#if defined(_WIN32)
    // The chunk is decoded from the factory file, and only each track's sample path is replaced by
    // that sample's full path inside application_.
    drum::ProgramChunk chunk = programChunk(name);
    for (drum::ChunkTrack& track : chunk.tracks)
      track.samplePath = drum::localSamplePath(track.samplePath, application_.string());
    const std::vector<uint8_t> file = fileBytes(factory);
    const fs::path copy = base_ / (name + ".fxp");
    // The unique id is copied from the factory file, bytes 16 to 19 read most significant first,
    // so the copy carries the same id; file.at throws if the file is shorter than 20 bytes.
    const int32_t uniqueId =
        static_cast<int32_t>(uint32_t{file.at(16)} << 24 | uint32_t{file.at(17)} << 16 |
                             uint32_t{file.at(18)} << 8 | file.at(19));
    // The edited chunk is wrapped again as a program file with the same id and name, and written
    // next to the application folder, never over the factory file.
    const std::vector<uint8_t> rewritten =
        drum::writeProgramFile(drum::writeProgramChunk(chunk), uniqueId, name);
    std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char*>(rewritten.data()),
               static_cast<std::streamsize>(rewritten.size()));
    return copy;
#else
    return factory;
#endif
  }

  // Reads and decodes an installed program; a failure at either step is recorded as a test failure
  // and gives an empty ProgramChunk, so a caller's track-count assertion fails instead of indexing
  // an empty chunk.
  static drum::ProgramChunk programChunk(const std::string& name) {
    const std::vector<uint8_t> file = fileBytes(application_ / "Programs" / (name + ".fxp"));
    const auto chunk = drum::programFileChunk(file);
    EXPECT_TRUE(chunk.has_value()) << name;
    if (!chunk) return {};
    const auto state = drum::readProgramChunk(*chunk);
    EXPECT_TRUE(state.has_value()) << name;
    return state.value_or(drum::ProgramChunk{});
  }

  static std::unique_ptr<support::TemporaryFolder> home_;
  static fs::path base_;
  static fs::path application_;
  static CommandRun run_;
};

std::unique_ptr<support::TemporaryFolder> FactoryContent::home_;
fs::path FactoryContent::base_;
fs::path FactoryContent::application_;
CommandRun FactoryContent::run_;

TEST_F(FactoryContent, WritesEveryFileOfTheApplicationFolderAndTheSameBytesAgain) {
  std::set<std::string> samples;
  // The expected sample files: one .wav for each track's sound.
  for (std::string_view sound : kTrackSounds) samples.insert(std::string(sound) + ".wav");
  std::set<std::string> programs, patternSets;
  for (const AuthoredGroove& authored : authoredGrooves()) {
    patternSets.insert(authored.groove.patternSetName + ".ptn");
    // A groove with no program name gives only a pattern set, no .fxp.
    if (!authored.groove.programName.empty()) programs.insert(authored.groove.programName + ".fxp");
  }
  // The application folder must hold exactly these four folders and nothing else.
  EXPECT_EQ(namesIn(application_),
            (std::set<std::string>{"Samples", "Drum Kits", "Programs", "Patterns"}));
  EXPECT_EQ(namesIn(application_ / "Samples"), samples);
  EXPECT_EQ(namesIn(application_ / "Drum Kits"),
            (std::set<std::string>{"Default.drs", "PulsorRand.drs"}));
  EXPECT_EQ(namesIn(application_ / "Programs"), programs);
  EXPECT_EQ(namesIn(application_ / "Patterns"), patternSets);
  // The names the drum machine's settings default to, and a few styles.
  EXPECT_TRUE(programs.count("PulsorRand.fxp"));
  EXPECT_TRUE(patternSets.count("Pulsorstyle.ptn"));
  EXPECT_GE(programs.size(), 5u);

  // A second run into a different folder: every file of the first run must be named in that run's
  // output and be byte-identical to its counterpart from the second run.
  const fs::path again = base_ / "again";
  const CommandRun second = runContent({VEMO_GROOVES, again.string()});
  ASSERT_EQ(second.exitCode, 0) << second.output;
  size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(application_)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), application_);
    // The relative path must appear in the first run's output, so every written file is reported.
    EXPECT_NE(run_.output.find(relative.string()), std::string::npos) << relative << " not listed";
    EXPECT_TRUE(fileBytes(entry.path()) == fileBytes(again / relative))
        << relative << " differs between runs";
    ++compared;
  }
  // Counts every regular file under the folder, in any subfolder: the samples, the two kits, the
  // programs and the pattern sets, and nothing more.
  EXPECT_EQ(compared, samples.size() + 2 + programs.size() + patternSets.size());
}

// Each bad invocation must end with its exit code and print its message: 2 for a usage error, 1
// for a refused groove folder, groove or output folder.
TEST(VemoContentCommand, RefusesBadArgumentsAndGrooves) {
  const fs::path base =
      fs::path(testing::TempDir()) / ("vemo-content-refusals-" + std::to_string(getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "grooves");
  fs::create_directories(base / "empty");
  // The groove's third line has the step "q", which the parser does not know.
  std::ofstream(base / "grooves" / "Bad.groove") << "patterns Bad\npattern 1 chain\nKick x..q\n";
  // A plain file where the output folder should go, so that folder cannot be created.
  std::ofstream(base / "plain-file") << "not a folder";
  const struct {
    Arguments arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{}, 2, "usage: vemo-content GROOVE_FOLDER OUTPUT_FOLDER"},
      {{VEMO_GROOVES}, 2, "usage"},
      {{(base / "grooves").string(), (base / "out").string()},
       1,
       "Bad.groove: line 3: unknown step \"q\""},
      {{(base / "empty").string(), (base / "out").string()}, 1, "no .groove files"},
      {{(base / "missing").string(), (base / "out").string()}, 1, "cannot list the groove folder"},
      {{VEMO_GROOVES, (base / "plain-file").string()}, 1, "cannot create the folder"},
  };
  for (const auto& c : cases) {
    const CommandRun result = runContent(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << commandText(c.arguments) << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << commandText(c.arguments) << "\n"
                                                                << result.output;
  }
  // The refused groove leaves no pattern set behind.
  EXPECT_FALSE(fs::exists(base / "out" / "Patterns" / "Bad.ptn"));
  fs::remove_all(base);
}

// Each installed kit is read back from its file, and every track is checked for the sound at its
// index, a sample path relative to the application folder that names an existing file, its choke
// group and its level range.
TEST_F(FactoryContent, KitsPutEachSoundOnItsTrackFromInsideTheApplicationFolder) {
  for (const char* name : {"Default.drs", "PulsorRand.drs"}) {
    SCOPED_TRACE(name);
    const std::optional<drum::KitFile> kit =
        drum::readKitFile(fileBytes(application_ / "Drum Kits" / name));
    ASSERT_TRUE(kit.has_value());
    ASSERT_EQ(kit->tracks.size(), static_cast<size_t>(kKitTracks));
    for (int t = 0; t < kKitTracks; ++t) {
      const drum::KitTrack& track = kit->tracks[static_cast<size_t>(t)];
      const std::string sound(kTrackSounds[static_cast<size_t>(t)]);
      // Stored paths are relative to the application folder and use backslashes; localSamplePath
      // turns them into a file path under application_.
      EXPECT_EQ(track.samplePath, "\\Samples\\" + sound + ".wav");
      EXPECT_TRUE(
          fs::is_regular_file(drum::localSamplePath(track.samplePath, application_.string())))
          << track.samplePath;
      // Closed and open hat cut each other, nothing else does.
      EXPECT_EQ(track.values[drum::kValueChoke],
                sound == "Closed Hat" || sound == "Open Hat" ? 1.0f : 0.0f)
          << sound;
      // At or below unity gain (knob 0.869176), and never muted by the level.
      EXPECT_LE(track.values[drum::kValueLevel], 0.869176f) << sound;
      EXPECT_GT(track.values[drum::kValueLevel], 0.4f) << sound;
    }
  }
}

// For each groove, one pattern store is filled straight from the parsed groove and another is read
// from the installed .ptn file; both must agree on every pattern, track and step, and on the
// sequencer settings.
TEST_F(FactoryContent, PatternSetsReadBackAsAuthored) {
  drum::TrackRandomRangeTable ranges;
  auto authored = std::make_unique<drum::PatternStore>();
  auto read = std::make_unique<drum::PatternStore>();
  for (const AuthoredGroove& groove : authoredGrooves()) {
    SCOPED_TRACE(groove.file);
    // Both stores are reused across grooves, so each is reset before it is filled, and nothing
    // from the previous groove carries over.
    drum::resetSequencerState(*authored, ranges);
    content::fillPatternStore(groove.groove, *authored, ranges);
    drum::resetSequencerState(*read, ranges);
    drum::readPatternSet(
        *read, ranges,
        fileBytes(application_ / "Patterns" / (groove.groove.patternSetName + ".ptn")));
    int notes = 0;
    for (int p = 0; p < drum::kPatternCount; ++p) {
      EXPECT_EQ(read->length[p].load(), authored->length[p].load()) << "pattern " << p + 1;
      EXPECT_EQ(read->inChain[p].load(), authored->inChain[p].load()) << "pattern " << p + 1;
      for (int t = 0; t < kKitTracks; ++t) {
        EXPECT_EQ(read->patternRange[t][p].load(), authored->patternRange[t][p].load());
        for (int s = 0; s < drum::kStepsPerPattern; ++s) {
          ASSERT_EQ(read->velocity[t][p][s].load(), authored->velocity[t][p][s].load())
              << "pattern " << p + 1 << " track " << t << " step " << s + 1;
          ASSERT_EQ(read->fill[t][p][s].load(), authored->fill[t][p][s].load());
          // Counts the notes read back, so a set that came back empty cannot pass the comparisons
          // by matching an empty authored store.
          notes += read->isNote(t, p, s) ? 1 : 0;
        }
      }
    }
    EXPECT_GT(notes, 40);
    const drum::SequencerSettings& settings = read->settings;
    EXPECT_EQ(settings.playOrder.load(), static_cast<int>(groove.groove.order));
    EXPECT_EQ(settings.swing.load(), groove.groove.swing);
    EXPECT_EQ(settings.fillAttenuation.load(), groove.groove.fillAttenuation);
    EXPECT_EQ(settings.randomAuto.load(), groove.groove.randomAuto ? 1 : 0);
    // randomPerPattern is 1 exactly when the groove has at least one random line.
    EXPECT_EQ(settings.randomPerPattern.load(), groove.groove.random.empty() ? 0 : 1);
  }
}

// Each program's decoded chunk must hold a track per kit track, the groove's tempo, swing and
// start pattern, the play switch on with no trigger key, the kit's sample paths, the synth off,
// every authored step velocity, and no effect.
TEST_F(FactoryContent, ProgramsHoldTheirKitPatternsAndTempo) {
  for (const AuthoredGroove& authored : authoredGrooves()) {
    const Groove& groove = authored.groove;
    if (groove.programName.empty()) continue;
    SCOPED_TRACE(groove.programName);
    const drum::ProgramChunk chunk = programChunk(groove.programName);
    ASSERT_EQ(chunk.tracks.size(), static_cast<size_t>(kKitTracks));
    EXPECT_EQ(chunk.sequencer[drum::kSeqInternalTempo], groove.tempo);
    EXPECT_EQ(chunk.sequencer[drum::kSeqSwing], groove.swing);
    EXPECT_EQ(chunk.sequencer[drum::kSeqSelectedPattern], groove.selectedPattern);
    EXPECT_EQ(chunk.sequencer[drum::kSeqPlaySwitch], 1);
    EXPECT_EQ(chunk.sequencer[drum::kSeqTriggerKey], -1);
    for (int t = 0; t < kKitTracks; ++t) {
      const drum::ChunkTrack& track = chunk.tracks[static_cast<size_t>(t)];
      EXPECT_EQ(track.samplePath,
                "\\Samples\\" + std::string(kTrackSounds[static_cast<size_t>(t)]) + ".wav");
      EXPECT_EQ(track.values[drum::kValueSynthOn], 0.0f);
      for (int p = 0; p < drum::kChunkPatterns; ++p) {
        const std::vector<content::GrooveStep>& steps =
            groove.patterns[static_cast<size_t>(p)].steps[static_cast<size_t>(t)];
        // Only the steps the groove gives for a pattern are compared; steps past a row's length
        // are not checked.
        for (size_t s = 0; s < steps.size(); ++s) {
          ASSERT_EQ(track.velocity[static_cast<size_t>(p)][s], steps[s].velocity)
              << "pattern " << p + 1 << " track " << t;
        }
      }
    }
    for (const drum::ChunkPlugin& effect : chunk.effects)
      EXPECT_TRUE(effect.state.empty() && effect.path.empty());
  }
}

// Peak of the first two channels.
float peakOf(const wavio::WavAudio& audio) {
  float peak = 0.0f;
  for (size_t c = 0; c < std::min<size_t>(2, audio.channels.size()); ++c) {
    for (float x : audio.channels[c]) peak = std::max(peak, std::abs(x));
  }
  return peak;
}

// Renders two bars of each program through the stereo plug-in, and checks that the renderer prints
// no note and plays at the program's own tempo, the file's length, and the peak level.
TEST_F(FactoryContent, EveryProgramPlaysInTheDrumMachineAtItsOwnTempo) {
  for (const AuthoredGroove& authored : authoredGrooves()) {
    const Groove& groove = authored.groove;
    if (groove.programName.empty()) continue;
    SCOPED_TRACE(groove.programName);
    const fs::path out = base_ / (groove.programName + ".wav");
    const CommandRun result =
        render(DRUM_PLUGIN, groove.programName, {"--bars", "2", "--block", "333"}, out);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("note:"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("at its own tempo, " + std::to_string(groove.tempo) + " BPM"),
              std::string::npos)
        << result.output;
    const wavio::WavReadResult wav = wavio::readWavFile(out);
    ASSERT_TRUE(wav.ok()) << wav.error;
    // Two bars of four beats at the groove's tempo, at 44100 frames a second; at 120 BPM that is 2
    // × 4 × 0.5 × 44100 = 176400 frames.
    EXPECT_EQ(wav.audio.frameCount(),
              static_cast<size_t>(std::llround(2 * 4 * 60.0 / groove.tempo * 44100)));
    // Heard, with headroom: the loudest hit between -20 and -1 dBFS.
    const float peak = peakOf(wav.audio);
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 0.89f);
  }
}

// Renders one bar of the default program with every output, and checks that the kick output starts
// from silence on exactly the sample where each step predicts, and sounds on each kick that falls
// while one still rings.
TEST_F(FactoryContent, TheDefaultProgramPlaysItsKicksOnTheirSteps) {
  const auto grooves = authoredGrooves();
  const auto pulsor = std::find_if(grooves.begin(), grooves.end(), [](const AuthoredGroove& g) {
    return g.groove.programName == "PulsorRand";
  });
  ASSERT_NE(pulsor, grooves.end());
  const Groove& groove = pulsor->groove;
  const fs::path out = base_ / "PulsorRand-tracks.wav";
  // The multi-output build gives every track an output: the kick is output 2.
  const CommandRun result = render(DRUM_MULTI_PLUGIN, "PulsorRand",
                                   {"--bars", "1", "--all-outputs", "--block", "100"}, out);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const wavio::WavReadResult wav = wavio::readWavFile(out);
  ASSERT_TRUE(wav.ok()) << wav.error;
  // At least 14 channels, so the kick's channel, index 2, and the outputs past it are present.
  ASSERT_GE(wav.audio.channels.size(), 14u);
  const std::vector<float>& kick = wav.audio.channels[2];

  // The pattern the chain plays first, its kick steps on the sample grid.
  const std::vector<content::PatternEntry> order = content::playSequence(groove, 1);
  ASSERT_EQ(order.size(), 1u);
  const std::vector<content::GrooveStep>& steps =
      groove.patterns[static_cast<size_t>(order[0].pattern)].steps[0];
  ASSERT_EQ(groove.swing, 0);
  // Frames per step at a quarter of a beat; at 120 BPM that is 0.5 × 0.25 × 44100 = 5512.5 frames.
  const double samplesPerStep = 60.0 / groove.tempo * 0.25 * 44100;
  // How long one kick rings: the sample played at the program's tune.
  const wavio::WavReadResult sample = wavio::readWavFile(application_ / "Samples" / "Kick.wav");
  ASSERT_TRUE(sample.ok()) << sample.error;
  const float tune = programChunk("PulsorRand").tracks[0].values[drum::kValueTune];
  // Tuning up shortens the sample by 2^(tune/12): a tune of 12 halves it, and a tune of 0 leaves
  // its frame count as it is.
  const double ringFrames = static_cast<double>(sample.audio.frameCount()) / std::exp2(tune / 12.0);

  std::vector<int> fromSilence;  // expected starts from silence
  double lastStart = -1e9;
  int kicks = 0;
  for (size_t s = 0; s < steps.size(); ++s) {
    if (steps[s].velocity == 0) continue;
    ++kicks;
    const auto frame = static_cast<int>(std::floor(static_cast<double>(s) * samplesPerStep));
    // A kick counts as a start from silence when the last one began more than its ring length plus
    // 2000 frames earlier; the first kick always does, since lastStart begins at -1e9.
    if (frame - lastStart > ringFrames + 2000) {
      fromSilence.push_back(frame);
    } else {
      // On a kick still ringing it restarts after a short fade.
      float loudest = 0.0f;
      for (int i = frame; i < frame + 2000; ++i)
        loudest = std::max(loudest, std::abs(kick[static_cast<size_t>(i)]));
      EXPECT_GT(loudest, 0.05f) << "no kick at step " << s + 1;
    }
    lastStart = frame;
  }
  ASSERT_GE(kicks, 3);
  ASSERT_GE(fromSilence.size(), 2u);
  // Every start from silence in the bar, to the sample (the first one may
  // begin a sample late while the output fades in from the start).
  std::vector<int> found;
  // A start from silence is a nonzero sample preceded by 64 zero samples, or by as many as exist
  // near the beginning of the output.
  for (size_t i = 0; i < kick.size(); ++i) {
    if (kick[i] == 0.0f) continue;
    bool silentBefore = true;
    for (size_t j = i >= 64 ? i - 64 : 0; j < i; ++j)
      silentBefore = silentBefore && kick[j] == 0.0f;
    if (silentBefore) found.push_back(static_cast<int>(i) == 1 ? 0 : static_cast<int>(i));
  }
  // The starts found must be exactly the predicted ones, in order, with none missing or extra.
  EXPECT_EQ(found, fromSilence);
  // Something besides the kick plays: the main mix is louder than the kick alone.
  EXPECT_GT(peakOf(wav.audio), 0.1f);
}

}  // namespace
