// vemo-host and the drum machine's effect slots: --slot and --slot-param on
// render, and info on a drum machine program file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "drum/engine/vemo_drums.h"
#include "drum/files/program_chunk.h"
#include "drum/files/program_file.h"
#include "tests/support/scratch_user.h"
#include "tests/support/temporary_folder.h"
#include "tests/tools/vemo-host/command_run.h"
#include "tools/wavio/wav_reader.h"

namespace {

using vemo_host_test::Arguments;
using vemo_host_test::CommandRun;
using vemo_host_test::commandText;
using vemo_host_test::run;
using vemo_host_test::with;

class DrumSlotsCli : public ::testing::Test {
 protected:
  // Builds a half-second render of the drum machine into out.wav, with each test's options
  // appended after these fixed ones by with().
  Arguments render(const Arguments& options) {
    return with({"render", DRUM_PLUGIN, "--out", folder + "out.wav", "--seconds", "0.5"}, options);
  }
  // home is declared first because folder and user are both built from home.path(), and members
  // are initialized in declaration order. Moving it below them would make them read a folder not
  // yet built.
  vemo::support::TemporaryFolder home{"vemo-host-slots"};
  const std::string folder = home.path().string() + "/";
  // The drum machine keeps its settings and files here, not in the user's.
  vemo::support::ScratchUser user{home.path()};
};

TEST_F(DrumSlotsCli, RenderFillsTheSlots) {
  // A slot is filled with SLOT=PLUGIN and one of its parameters is set with SLOT:INDEX=VALUE. Here
  // a gain fills insert1 and send2, and parameter 0 of insert1 is set to 0.75.
  const CommandRun ok =
      run(render({"--slot", std::string("insert1=") + TEST_GAIN_PLUGIN, "--slot",
                  std::string("send2=") + TEST_GAIN_PLUGIN, "--slot-param", "insert1:0=0.75"}));
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  EXPECT_TRUE(std::filesystem::exists(folder + "out.wav"));

  // Exit 2 marks options rejected as written: the slot name reverb, an empty plug-in path, an
  // index that is not a number, a value of 1.5, track 17 or a setting of 2. Exit 3 marks options
  // that parse but that the slot or track cannot take: a parameter on an empty slot, index 9 past
  // the gain's parameters, the synth as a send, the gain as the instrument, a missing library, or
  // track 16 when it is not in use.
  const struct {
    Arguments options;
    int exitCode;
    const char* message;
  } bad[] = {
      {{"--slot", std::string("reverb=") + TEST_GAIN_PLUGIN}, 2, "bad slot choice"},
      {{"--slot", "send1="}, 2, "bad slot choice"},
      {{"--slot-param", "send1:x=0.5"}, 2, "bad slot parameter"},
      {{"--slot-param", "send1:0=1.5"}, 2, "bad slot parameter"},
      {{"--slot-param", "send1:0=0.5"}, 3, "send1 has no plug-in with a parameter 0"},
      {{"--slot", std::string("insert2=") + TEST_GAIN_PLUGIN, "--slot-param", "insert2:9=0.5"},
       3,
       "no plug-in with a parameter 9"},
      {{"--slot", std::string("send1=") + TEST_SYNTH_PLUGIN}, 3, "did not load"},
      {{"--slot", std::string("instrument=") + TEST_GAIN_PLUGIN}, 3, "did not load"},
      {{"--synth", "17=0"}, 2, "bad synth track"},
      {{"--synth", "1=2"}, 2, "bad synth track"},
      {{"--synth", "16=0"}, 3, "no track 16 in use"},
      {{"--slot", "send1=" + folder + "missing.so"}, 3, "did not load"},
  };
  // Each message only has to appear somewhere in the run's output. The command line goes into
  // every failure report, so a broken case can be rerun by hand.
  for (const auto& c : bad) {
    const CommandRun result = run(render(c.options));
    EXPECT_EQ(result.exitCode, c.exitCode) << commandText(c.options) << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << commandText(c.options) << "\n"
                                                                << result.output;
  }
  // The slot and the gain are both valid here, yet slot options on any plug-in other than the drum
  // machine end with exit 3.
  const CommandRun notDrums =
      run({"render", TEST_SYNTH_PLUGIN, "--out", folder + "o.wav", "--seconds", "0.1", "--slot",
           std::string("send1=") + TEST_GAIN_PLUGIN});
  EXPECT_EQ(notDrums.exitCode, 3);
  EXPECT_NE(notDrums.output.find("need the drum machine"), std::string::npos) << notDrums.output;
}

TEST_F(DrumSlotsCli, RenderPlaysAHostedInstrumentOnTheSynthTracks) {
  using namespace vemo::drum;
  // A program without samples whose pattern plays track 1 on its first step.
  ProgramChunk chunk;
  // Twelve tracks with 16-step patterns. The play switch is on and the internal tempo is 120, so
  // the sequencer plays through the 0.5 s render.
  chunk.tracks.resize(12);
  chunk.length.fill(16);
  chunk.sequencer[kSeqPlaySwitch] = 1;
  chunk.sequencer[kSeqInternalTempo] = 120;
  // Velocity 127 goes on tracks[0], pattern 0, step 0. On the command line this is track 1, as the
  // --synth cases below bear out.
  chunk.tracks[0].velocity[0][0] = 127;
  const std::vector<uint8_t> file =
      writeProgramFile(writeProgramChunk(chunk), kStereoUniqueId, "Song");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes
  // Song.fxp before any render reads it.
  std::ofstream(folder + "Song.fxp", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Renders Song.fxp with the instrument slot filled and returns the largest absolute sample over
  // every channel of out.wav. Each call overwrites out.wav.
  const auto peakOf = [&](const Arguments& options) {
    const CommandRun result =
        run(render(with({"--program", folder + "Song.fxp", "--slot",
                         std::string("instrument=") + TRACK_INSTRUMENT_PLUGIN},
                        options)));
    EXPECT_EQ(result.exitCode, 0) << commandText(options) << "\n" << result.output;
    const wavio::WavReadResult wav = wavio::readWavFile(folder + "out.wav");
    float peak = 0.0f;
    for (const auto& channel : wav.audio.channels)
      for (float v : channel) peak = std::max(peak, std::fabs(v));
    return peak;
  };
  // Exact zero is expected because the program has no samples, so the drum tracks add nothing of
  // their own.
  EXPECT_EQ(peakOf({}), 0.0f);  // no track plays the instrument
  // "1=0" sends track 1, whose first step carries velocity 127, to the hosted instrument. The peak
  // only has to pass 0.1.
  EXPECT_GT(peakOf({"--synth", "1=0"}), 0.1f);
  EXPECT_EQ(peakOf({"--synth", "2=0"}), 0.0f);  // track 2 has no steps
}

TEST_F(DrumSlotsCli, InfoListsTheSlotsOfAProgramFile) {
  using namespace vemo::drum;
  ProgramChunk chunk;
  chunk.tracks.resize(12);
  // effects[0] lists as send1, the empty effects[1] as send2, and effects[2] as insert1, as the
  // expected lines below show.
  chunk.effects[0] = {"Reverb.so", 3, std::vector<uint8_t>(120, 7)};
  chunk.effects[2] = {"/usr/lib/vst/ZamComp-vst.so", 0, std::vector<uint8_t>(40, 1)};
  // Only insert1's switch is set, so both sends list as off.
  chunk.sequencer[kSeqFirstSlotOn + 2] = 1;
  const std::vector<uint8_t> bytes = writeProgramChunk(chunk);
  const std::vector<uint8_t> file = writeProgramFile(bytes, kStereoUniqueId, "Song");
  std::ofstream(folder + "Song.fxp", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  const CommandRun info = run({"info", folder + "Song.fxp"});
  ASSERT_EQ(info.exitCode, 0) << info.output;
  // The program number and the state size come straight from the 3 and the 120-byte vector stored
  // in effects[0].
  EXPECT_NE(info.output.find("Slot send1    off  Reverb.so  program 3, state 120 bytes"),
            std::string::npos)
      << info.output;
  EXPECT_NE(info.output.find("Slot send2    off  (empty)"), std::string::npos) << info.output;
  EXPECT_NE(
      info.output.find("Slot insert1  on   /usr/lib/vst/ZamComp-vst.so  program 0, state 40 bytes"),
      std::string::npos)
      << info.output;
}

}  // namespace
