// vemo-host export-midi: a drum machine program (and a pattern set) in, the
// patterns' MIDI file out, read back by the MIDI reader; and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drum/engine/vemo_drums.h"
#include "drum/files/pattern_files.h"
#include "drum/files/program_chunk.h"
#include "drum/files/program_file.h"
#include "drum/sequencer/random_range.h"
#include "tests/tools/vemo-host/command_run.h"
#include "tools/midifile/midi_file.h"

namespace {

using vemo_host_test::Arguments;
using vemo_host_test::CommandRun;
using vemo_host_test::commandText;
using vemo_host_test::run;
namespace drum = vemo::drum;

class ExportMidiCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each process gets its own folder, named after its process id, so parallel test processes
    // never share files. TearDown removes the folder whole.
    folder = testing::TempDir() + "vemo-host-export-midi-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Writes the bytes under the test folder, replacing any file of that name, and returns the full
  // path.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // A program whose pattern 0 has a kick on step 0 and a fill of 1 on the
  // snare's step 4, swing 64, played in Loop.
  std::string program(int32_t pluginId = drum::kStereoUniqueId) {
    // Every call rewrites song.fxp in place and returns its path. All the program() calls in one
    // cases table therefore name the same file.
    drum::ProgramChunk chunk;
    chunk.tracks.resize(12);
    chunk.tracks[0].velocity[0][0] = 100;
    chunk.tracks[1].velocity[0][5] = 90;
    chunk.tracks[1].fill[0][5] = 1;
    chunk.length.fill(16);
    chunk.sequencer[drum::kSeqPlayOrder] = drum::kPlayLoop;
    chunk.sequencer[drum::kSeqSwing] = 64;
    chunk.sequencer[drum::kSeqFillAttenuation] = 64;
    chunk.sequencer[drum::kSeqInternalTempo] = 120;
    return write("song.fxp",
                 drum::writeProgramFile(drum::writeProgramChunk(chunk), pluginId, "song"));
  }

  // Flattens each event to tick, status, note and velocity, reading three bytes per event. The
  // tick is cut to eight bits, so the expectations here must keep every event below tick 256.
  std::vector<std::vector<uint8_t>> notesOf(const std::string& path) {
    const midifile::MidiReadResult read = midifile::readMidiFile(path);
    EXPECT_TRUE(read.ok()) << read.error;
    std::vector<std::vector<uint8_t>> notes;
    for (const midifile::MidiEvent& e : read.file.events) {
      notes.push_back({static_cast<uint8_t>(e.tick), e.bytes[0], e.bytes[1], e.bytes[2]});
    }
    return notes;
  }

  std::string folder;
};

TEST_F(ExportMidiCli, WritesThePatternsOfTheProgramOrOfAPatternSet) {
  const std::string out = folder + "song.mid";
  CommandRun result = run({"export-midi", "--program", program(), "--out", out});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The kick, note 36, plays from tick 0 to 24, which is one step of 24 ticks. The snare, note 37,
  // sounds at velocity 90 at tick 132 and again at 138, and both notes end by 144.
  const std::vector<std::vector<uint8_t>> expected = {{0, 0x90, 36, 100},  {24, 0x80, 36, 0},
                                                      {132, 0x90, 37, 90}, {138, 0x90, 37, 90},
                                                      {138, 0x80, 37, 0},  {144, 0x80, 37, 0}};
  EXPECT_EQ(notesOf(out), expected);

  // A pattern set replaces the program's patterns.
  drum::PatternStore store;
  drum::TrackRandomRangeTable ranges;
  store.trackCount = 12;
  // The store starts from its reset state, so the written set plays only the single step set
  // below, as fromSet expects.
  drum::resetSequencerState(store, ranges);
  store.settings.playOrder = drum::kPlayLoop;
  // This is track index 2, pattern 0, step 2. It gives note 38 at 2 × 24 = tick 48, with its
  // note-off one step later at 72.
  store.velocity[2][0][2] = 70.0f;
  const std::string text = drum::writePatternSet(store);
  const std::string set = write("set.ptn", std::vector<uint8_t>(text.begin(), text.end()));
  result = run({"export-midi", "--program", program(), "--pattern-set", set, "--out", out});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::vector<std::vector<uint8_t>> fromSet = {{48, 0x90, 38, 70}, {72, 0x80, 38, 0}};
  EXPECT_EQ(notesOf(out), fromSet);
}

TEST_F(ExportMidiCli, RefusesWhatItCannotUseAndLeavesTheOutputAlone) {
  const std::string out = folder + "keep.mid";
  // keep.mid exists before every refused run. The check at the end proves that no failure writes,
  // truncates or removes it.
  write("keep.mid", {1, 2, 3});
  const std::vector<uint8_t> effectChunk = {1, 2, 3, 4};
  // A well-formed program file whose plug-in id is not the drum machine's, so export-midi rejects
  // it as not a drum machine program.
  const std::string effect =
      write("effect.fxp", drum::writeProgramFile(effectChunk, 0x56744776, "fx"));
  std::vector<uint8_t> cut = drum::writeProgramFile(drum::writeProgramChunk(drum::ProgramChunk{}),
                                                    drum::kStereoUniqueId, "x");
  // A format number newer than any this drum machine reads, in both byte orders.
  const uint8_t newer[8] = {0xD0, 0x07, 0, 0, 0, 0, 0x07, 0xD0};
  // Offset 60 is where the program file's header ends and the chunk begins. The eight bytes
  // therefore overwrite bytes 4 to 11 of the drum machine's chunk.
  std::copy(newer, newer + 8, cut.begin() + 60 + 4);
  const std::string refused = write("refused.fxp", cut);
  // A missing --program or --out gives exit 2. A program that is absent, belongs to another
  // plug-in or is refused, an unreadable pattern set, or an output folder that does not exist
  // gives exit 4.
  const struct {
    Arguments arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"export-midi", "--out", out}, 2, "needs --program"},
      {{"export-midi", "--program", program()}, 2, "needs --out"},
      {{"export-midi", "--program", folder + "missing.fxp", "--out", out}, 4, "does not exist"},
      {{"export-midi", "--program", effect, "--out", out}, 4, "is not a drum machine program"},
      {{"export-midi", "--program", refused, "--out", out}, 4, "refused the program"},
      {{"export-midi", "--program", program(), "--pattern-set", folder + "none.ptn", "--out", out},
       4,
       "cannot read the pattern set"},
      {{"export-midi", "--program", program(), "--out", folder + "no/such/folder.mid"},
       4,
       "cannot write"},
  };
  for (const auto& c : cases) {
    const CommandRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << commandText(c.arguments) << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << commandText(c.arguments) << "\n"
                                                                << result.output;
  }
  // Reads keep.mid back whole. It must still hold the three bytes written before the cases ran.
  std::ifstream kept(out, std::ios::binary);
  EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(kept), {}),
            (std::vector<char>{1, 2, 3}));
}

}  // namespace
