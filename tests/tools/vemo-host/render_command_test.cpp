// vemo-host render with the test synth, whose outputs show on which sample
// each note and each beat of the transport arrived (tests/plugins/test-synth).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/fx_file.h"
#include "tests/tools/midifile/smf_bytes.h"
#include "tests/tools/vemo-host/command_run.h"
#include "tools/vemo-host/render_progress.h"
#include "tools/wavio/wav_reader.h"

namespace {

using vemo_host_test::Arguments;
using vemo_host_test::CommandRun;
using vemo_host_test::commandText;
using vemo_host_test::kPluginFile;
using vemo_host_test::run;
using vemo_host_test::with;

// The test synth's outputs.
constexpr int kTone = 0;
// The gate output holds the sounding note's velocity scaled to 0..1 (127 gives 1.0, 64 gives
// 64/127), and 0 while no note sounds, as the expectations below show.
constexpr int kGate = 2;
// The beat output steps up on the sample where each transport beat begins, so rises() over it
// lists the beat positions.
constexpr int kBeat = 3;

// Samples where a channel steps up from the sample before (from 0 at the start).
std::vector<size_t> rises(const std::vector<float>& channel) {
  // A sample counts when it is above the one before; the first sample is compared with 0, so a
  // beat on sample 0 counts. A held level or a fall never counts: {0.5, 0.5, 1, 0} gives {0, 2}.
  std::vector<size_t> at;
  for (size_t i = 0; i < channel.size(); ++i) {
    if (channel[i] > (i == 0 ? 0.0f : channel[i - 1])) at.push_back(i);
  }
  return at;
}

class RenderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Per process: the test runner may run the cases in parallel processes.
    folder = testing::TempDir() + "vemo-host-render-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Writes a standard MIDI file image under the test folder and returns its path.
  std::string writeMidi(const std::string& name, const smf::Bytes& bytes) {
    const std::string path = folder + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Renders with the test synth into out.wav and reads it back.
  wavio::WavReadResult render(const Arguments& arguments, CommandRun* command = nullptr) {
    // out.wav is removed first, so a run that fails to write cannot leave an older file for
    // readWavFile to read back.
    const std::string out = folder + "out.wav";
    std::filesystem::remove(out);
    const CommandRun result = run(with({"render", TEST_SYNTH_PLUGIN, "--out", out}, arguments));
    // The result is copied out only when the caller asks, so a test can check the command's text
    // as well as the audio.
    if (command != nullptr) *command = result;
    EXPECT_EQ(result.exitCode, 0) << commandText(arguments) << "\n" << result.output;
    return wavio::readWavFile(out);
  }

  // 120 BPM for two beats, then 60 BPM; two notes on odd ticks, the second
  // after the tempo change; the track ends at tick 1440 (2 s).
  std::string twoNoteSong() {
    // 500000 µs per quarter is 120 BPM from tick 0. 1000000 µs per quarter is 60 BPM from tick
    // 960, two beats in at 480 ticks per quarter.
    smf::Track tempo;
    tempo.tempo(0, 500000).tempo(960, 1000000).end();
    smf::Track notes;
    // at() takes delta ticks. The notes start at 701 and 701 + 410 = 1111, and the second ends at
    // 1211. end(229) puts the track's end at 1440. The first note has no note-off, so it is still
    // held when the second starts.
    notes.at(701, {0x90, 69, 127}).at(410, {0x90, 81, 64}).at(100, {0x80, 81, 0}).end(229);
    return writeMidi("two-notes.mid", smf::file(1, 480, {tempo, notes}));
  }

  std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // A program file of the test gain effect ('VtGn') whose chunk is its gain.
  std::string gainProgram(const std::string& name, std::vector<uint8_t> chunk, int32_t pluginId) {
    // The chunk bytes go in as given, so a test picks both the plug-in id the file claims and the
    // chunk the plug-in is offered.
    return writeFile(name, vemo::fx::buildChunkProgram({pluginId, 1, 1}, 1, "Gain", chunk));
  }

  std::string folder;
};

// The four characters are packed with the first one in the top byte, the order messages print them
// in as 'VtGn'. Adding 1 gives 'VtGo'.
constexpr int32_t kTestGainId = ('V' << 24) | ('t' << 16) | ('G' << 8) | 'n';

TEST_F(RenderCli, OutputIsTheSameWhateverTheBlockSize) {
  smf::Track tempo;
  // 120 BPM runs up to tick 1920, which is four beats or 2 s. Then 750000 µs per quarter gives 80
  // BPM.
  tempo.tempo(0, 500000).tempo(1920, 750000).end();
  smf::Track notes;
  // The cumulative ticks are 7, 333, 333, 1001, 2000, 2500, 2513 and 2514, and the track ends at
  // 2814, which is 894 ticks past the tempo change. Note 64 starts on the tick where note 60 ends,
  // so the gate does not rise again there. Controller 123, All Notes Off, ends note 67 at 2500,
  // before note 72 starts.
  notes.at(7, {0x90, 60, 100})
      .at(326, {0x90, 64, 90})
      .at(0, {0x80, 60, 0})
      .at(668, {0x90, 64, 0})  // note-on with velocity 0 ends the note
      .at(999, {0x90, 67, 127})
      .at(500, {0xB0, 123, 0})
      .at(13, {0x90, 72, 50})
      .at(1, {0x80, 72, 0})
      .end(300);
  const std::string song = writeMidi("song.mid", smf::file(1, 480, {tempo, notes}));

  CommandRun command;
  const wavio::WavReadResult reference =
      render({"--midi", song, "--rate", "44100", "--all-outputs", "--block", "32"}, &command);
  ASSERT_TRUE(reference.ok()) << reference.error;
  EXPECT_NE(command.output.find("real-time factor"), std::string::npos) << command.output;
  ASSERT_EQ(reference.audio.channels.size(), 4u);
  // Four beats at 120 BPM, then 894 ticks at 80 BPM, then the 2 s tail.
  const double seconds = 2.0 + 894.0 / 480.0 * 0.75 + 2.0;
  // 894 / 480 × 0.75 = 1.396875 s, so the total is 5.396875 s. Times 44100 this is 238002.19,
  // rounded to 238002 frames.
  EXPECT_EQ(reference.audio.frameCount(), static_cast<size_t>(std::llround(seconds * 44100)));
  EXPECT_EQ(rises(reference.audio.channels[kGate]).size(), 3u);  // notes 60, 67 and 72
  // The beats fall at 0, 0.5, 1 and 1.5 s at 120 BPM, then at 2, 2.75, 3.5, 4.25 and 5 s at 80
  // BPM. That is nine beats before the end.
  EXPECT_EQ(rises(reference.audio.channels[kBeat]).size(), 9u);  // beats 0..8 by 5.4 s

  for (const char* block : {"256", "1000"}) {
    const wavio::WavReadResult other =
        render({"--midi", song, "--rate", "44100", "--all-outputs", "--block", block});
    ASSERT_TRUE(other.ok()) << other.error;
    ASSERT_EQ(other.audio.channels.size(), 4u);
    for (size_t c = 0; c < 4; ++c) {
      EXPECT_EQ(other.audio.channels[c], reference.audio.channels[c])
          << "block " << block << ", output " << c;
    }
  }
}

TEST_F(RenderCli, EventsAndBeatsLandOnTheirSamples) {
  const std::string song = twoNoteSong();
  // Times in seconds of ticks 701 and 1111, of the beats, and of the output's end.
  const struct {
    Arguments options;
    int rate;
    double firstNote, secondNote;
    std::vector<double> beats;
    double length;
  } cases[] = {
      // The file's tempo map: the transport follows it.
      {{}, 44100, 701 / 960.0, 1.0 + 151 / 480.0, {0.0, 0.5, 1.0, 2.0, 3.0}, 4.0},
      // A tempo given replaces the file's.
      {{"--tempo", "60"}, 44100, 701 / 480.0, 1111 / 480.0, {0.0, 1.0, 2.0, 3.0, 4.0}, 5.0},
      {{"--tempo", "90"},
       48000,
       701 / 720.0,
       1111 / 720.0,
       {0.0, 2 / 3.0, 4 / 3.0, 2.0, 8 / 3.0, 10 / 3.0},
       4.0},
  };
  // In the first case, tick 701 at 960 ticks a second is 701/960 s. Tick 1111 is 1 s for the first
  // 960 ticks plus 151 ticks at 480 a second. The track ends at 2 s and the 2 s tail makes 4 s,
  // with beats every second in the tail. At 90 BPM, 720 ticks pass each second, so the 1440 ticks
  // end at 2 s and beats fall every 2/3 s up to 10/3.
  for (const auto& c : cases) {
    SCOPED_TRACE(commandText(c.options));
    const wavio::WavReadResult result = render(
        with({"--midi", song, "--all-outputs", "--block", "100", "--rate", std::to_string(c.rate)},
             c.options));
    ASSERT_TRUE(result.ok()) << result.error;
    const auto& out = result.audio.channels;
    ASSERT_EQ(out.size(), 4u);
    // The expected length is the track's end in seconds plus the two-second tail, times the rate.
    EXPECT_EQ(result.audio.frameCount(), static_cast<size_t>(std::llround(c.length * c.rate)));

    const auto first = static_cast<size_t>(std::llround(c.firstNote * c.rate));
    const auto second = static_cast<size_t>(std::llround(c.secondNote * c.rate));
    // The gate must be 0 on the sample before the first note and 1 on its own sample, so an event
    // landing one sample early or late fails.
    EXPECT_EQ(out[kGate][first - 1], 0.0f);
    EXPECT_EQ(out[kGate][first], 1.0f);
    EXPECT_EQ(out[kTone][first], 1.0f);  // the tone starts at its peak
    // The first note is still held, so at the second note the gate steps down from 1 to 64/127
    // instead of rising.
    EXPECT_EQ(out[kGate][second - 1], 1.0f);
    EXPECT_EQ(out[kGate][second], 64 / 127.0f);
    EXPECT_EQ(out[kTone][second], 64 / 127.0f);

    std::vector<size_t> beats;
    for (double beat : c.beats) beats.push_back(static_cast<size_t>(std::llround(beat * c.rate)));
    EXPECT_EQ(rises(out[kBeat]), beats);
  }
}

TEST_F(RenderCli, WithoutMidiTheTransportStillRunsAndOutputsAreChosen) {
  // Without --midi, --seconds sets the length and no tail is added: 1.5 s at 48000 Hz is 72000
  // frames. Only the main pair of outputs is written, at 32 bits by default.
  const wavio::WavReadResult mainPair =
      render({"--seconds", "1.5", "--tempo", "150", "--rate", "48000"});
  ASSERT_TRUE(mainPair.ok()) << mainPair.error;
  ASSERT_EQ(mainPair.audio.channels.size(), 2u);
  EXPECT_EQ(mainPair.audio.frameCount(), 72000u);
  EXPECT_EQ(mainPair.stored.bitsPerSample, 32);

  // With no MIDI the gate never rises. At 150 BPM a beat comes every 0.4 s, or 19200 samples,
  // which gives four beats before frame 72000.
  const wavio::WavReadResult all = render({"--seconds", "1.5", "--tempo", "150", "--rate", "48000",
                                           "--all-outputs", "--format", "pcm16"});
  ASSERT_TRUE(all.ok()) << all.error;
  ASSERT_EQ(all.audio.channels.size(), 4u);
  EXPECT_EQ(all.stored.bitsPerSample, 16);
  EXPECT_TRUE(rises(all.audio.channels[kGate]).empty());
  EXPECT_EQ(rises(all.audio.channels[kBeat]), (std::vector<size_t>{0, 19200, 38400, 57600}));
}

TEST_F(RenderCli, BarsAreWholeBarsOfFourFourAtTheTempo) {
  // At a given tempo: 3 bars at 150 BPM are 4.8 s, beats every 0.4 s.
  const wavio::WavReadResult constant = render(
      {"--bars", "3", "--tempo", "150", "--rate", "48000", "--all-outputs", "--block", "77"});
  ASSERT_TRUE(constant.ok()) << constant.error;
  // 3 bars × 4 beats × 0.4 s = 4.8 s, which is 230400 frames with no tail. Block size 77 does not
  // divide that, so the last block is short.
  EXPECT_EQ(constant.audio.frameCount(), 230400u);
  EXPECT_EQ(rises(constant.audio.channels[kBeat]).size(), 12u);
  // Through a file's tempo map: two beats at 120, then two at 60 BPM.
  const wavio::WavReadResult mapped =
      render({"--midi", twoNoteSong(), "--bars", "1", "--rate", "44100"});
  ASSERT_TRUE(mapped.ok()) << mapped.error;
  // One bar follows the file's tempo map: two beats of 0.5 s at 120 BPM, then two beats of 1 s at
  // 60 BPM, 3 s in all, again with no tail.
  EXPECT_EQ(mapped.audio.frameCount(), 3u * 44100u);
}

TEST_F(RenderCli, ProgramFilesGoToThePluginAsChunks) {
  const Arguments render = {"render", TEST_GAIN_PLUGIN, "--seconds",
                            "0.1",    "--out",          folder + "gain.wav"};
  // A file saved under another id only adds a note and still renders. A 5-byte chunk is refused,
  // which gives exit 4 and no output file.
  const struct {
    std::string program;
    const char* note;  // expected on the output, or nothing
    int exitCode;
  } cases[] = {
      {gainProgram("quiet.fxp", {0, 0, 0x80, 0x3e}, kTestGainId), nullptr, 0},
      {gainProgram("other.fxp", {0, 0, 0x80, 0x3e}, kTestGainId + 1),
       "was saved by plug-in 'VtGo', this one is 'VtGn'", 0},
      // The test gain takes only 4-byte program chunks, and like all of our
      // plug-ins answers 0 when it refuses one: nothing is rendered.
      {gainProgram("long.fxp", {0, 0, 0x80, 0x3e, 0}, kTestGainId),
       "the plug-in refused the program", 4},
  };
  for (const auto& c : cases) {
    // The output is removed before each case, so the exists check below reflects this run alone.
    std::filesystem::remove(folder + "gain.wav");
    const CommandRun result = run(with(render, {"--program", c.program}));
    EXPECT_EQ(result.exitCode, c.exitCode) << c.program << "\n" << result.output;
    EXPECT_EQ(std::filesystem::exists(folder + "gain.wav"), c.exitCode == 0) << c.program;
    if (c.note != nullptr) {
      EXPECT_NE(result.output.find(c.note), std::string::npos) << c.program << "\n"
                                                               << result.output;
    } else {
      // A case without an expected note must print no "note:" line at all.
      EXPECT_EQ(result.output.find("note:"), std::string::npos) << c.program << "\n"
                                                                << result.output;
    }
    // No progress line where standard error is not a terminal.
    EXPECT_EQ(result.output.find('\r'), std::string::npos) << result.output;
  }
}

TEST(RenderProgress, ShowsAfterADelayAtARefreshRateAndErasesItself) {
  using namespace std::chrono_literals;
  using Clock = vemo::host::RenderProgress::Clock;
  // Every time given is an offset from a default time point, so the test never depends on the real
  // clock.
  const Clock::time_point start{};
  std::ostringstream quiet;
  // Constructed as not a terminal: even an update 10 s in, followed by finish, writes nothing.
  vemo::host::RenderProgress off(quiet, false, 44100, 44100.0, start);
  off.update(22050, start + 10s);
  off.finish();
  EXPECT_EQ(quiet.str(), "");

  std::ostringstream terminal;
  // 441000 frames at 44100 Hz is 10 s of audio. The 110250 frames passed below are a quarter of
  // it, shown as 25% and 2.5 of 10.0 s.
  vemo::host::RenderProgress on(terminal, true, 441000, 44100.0, start);
  on.update(1000, start + 100ms);  // too early: short renders stay quiet
  EXPECT_EQ(terminal.str(), "");
  on.update(110250, start + 400ms);
  EXPECT_EQ(terminal.str(), "\rrendering  25% (2.5 of 10.0 s)");
  on.update(120000, start + 450ms);  // within the refresh interval
  // At 600 ms the 100% line is written.
  on.update(441000, start + 600ms);
  // The final output ends with a carriage return and the ANSI erase-to-end-of-line sequence, which
  // clears the progress line from the terminal.
  on.finish();
  EXPECT_EQ(terminal.str(),
            "\rrendering  25% (2.5 of 10.0 s)\rrendering 100% (10.0 of 10.0 s)\r\x1b[K");
}

TEST_F(RenderCli, BadInputGivesAMessageAndANonZeroExit) {
  const std::string plugin = TEST_SYNTH_PLUGIN;
  const std::string song = twoNoteSong();
  const std::string never = folder + "never.wav";
  const Arguments synth = {"render", plugin, "--out", never};
  // The file exists but starts with RIFF instead of the MThd header.
  const std::string junk = writeMidi("junk.mid", {'R', 'I', 'F', 'F'});
  // This time division selects SMPTE timing, which render rejects with exit 4.
  const std::string smpte = writeMidi("smpte.mid", smf::file(0, 0xE728, {smf::Track().end()}));
  // 2^28 - 1 ticks at one tick per quarter: about 4 years.
  const std::string endless =
      writeMidi("endless.mid", smf::file(0, 1, {smf::Track().end(0x0FFFFFFF)}));
  const Arguments gain = {"render", TEST_GAIN_PLUGIN, "--out", never};
  // A valid gain program. Offered to the synth, which keeps no chunks, it fails with exit 3.
  const std::string goodProgram = gainProgram("good.fxp", {0, 0, 0x80, 0x3e}, kTestGainId);
  const std::vector<uint8_t> chunkFile =
      vemo::fx::buildChunkProgram({kTestGainId, 1, 1}, 1, "Gain", {{1, 2, 3, 4}});
  // The last byte is dropped, so the sizes stated inside the file no longer match its length.
  const std::string cutShort = writeFile("cut.fxp", {chunkFile.begin(), chunkFile.end() - 1});
  const float value = 0.5f;
  const std::string parameters =
      writeFile("params.fxp", vemo::fx::buildParamProgram({kTestGainId, 1, 1}, "P", {&value, 1}));
  const std::string bank =
      writeFile("bank.fxb", vemo::fx::buildChunkBank({kTestGainId, 1, 1}, 2, {{1, 2, 3, 4}}));
  const std::string notFx = writeFile("notfx.fxp", std::vector<uint8_t>(100, 'x'));
  const std::string tiny = writeFile("tiny.fxp", {'C', 'c', 'n', 'K'});
  // Exit 2 marks options rejected before anything runs. 1000 bars at 60 BPM is 4000 beats, or 4000
  // s, past the same cap that rejects --seconds 3601. Exit 3 marks a plug-in that is missing or
  // cannot take the program. Exit 4 marks a MIDI, program or output file that cannot be read,
  // parsed or written.
  const struct {
    Arguments arguments;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"render"}, 2, "render needs " + kPluginFile + " first"},
      {{"render", "--midi", song, "--out", never}, 2, "render needs " + kPluginFile + " first"},
      {{"render", plugin, "--midi", song}, 2, "render needs --out OUT.wav"},
      {with(synth, {"--midi"}), 2, "missing value after --midi"},
      {with(synth, {"--midi", ""}), 2, "empty MIDI file name"},
      {with(synth, {"--block", "0"}), 2, "bad block size"},
      {with(synth, {"--rate", "100"}), 2, "bad sample rate"},
      {with(synth, {"--rate", "44.1"}), 2, "bad sample rate"},
      {with(synth, {"--seconds", "0"}), 2, "bad length"},
      {with(synth, {"--seconds", "3601"}), 2, "bad length"},
      {with(synth, {"--tempo", "0"}), 2, "bad tempo"},
      {with(synth, {"--format", "aiff"}), 2, "bad format"},
      {with(synth, {"--loop", "2"}), 2, "unknown option --loop"},
      {with(synth, {"--midi", endless}), 2, "choose a length with --seconds"},
      {with(synth, {"--midi", folder + "missing.mid"}), 4, "cannot read"},
      {with(synth, {"--midi", junk}), 4, "no MThd header"},
      {with(synth, {"--midi", smpte}), 4, "SMPTE time division"},
      {{"render", folder + "no-such-folder/Synth.so", "--out", never}, 3, "no plug-in file"},
      {{"render", plugin, "--seconds", "0.1", "--out", folder + "no-such-folder/out.wav"},
       4,
       "cannot write"},
      {with(synth, {"--bars", "0"}), 2, "bad number of bars"},
      {with(synth, {"--bars", "1.5"}), 2, "bad number of bars"},
      {with(synth, {"--bars", "2", "--seconds", "4"}), 2, "--bars or --seconds, not both"},
      {with(synth, {"--bars", "1000", "--tempo", "60"}), 2,
       "1000 bars last 4000.0 s, more than render makes"},
      {with(synth, {"--program", ""}), 2, "empty program file name"},
      {with(gain, {"--program", folder + "missing.fxp"}), 4, "does not exist"},
      {with(gain, {"--program", folder}), 4, "is not a regular file"},
      {with(gain, {"--program", notFx}), 4, "is not a VST program file"},
      {with(gain, {"--program", tiny}), 4, "too short for a VST program file"},
      {with(gain, {"--program", parameters}), 4, "is a program of parameters ('FxCk')"},
      {with(gain, {"--program", bank}), 4, "is a bank of programs"},
      {with(gain, {"--program", cutShort}), 4, "sizes do not match its length"},
      {with(synth, {"--program", goodProgram}), 3, "does not keep its programs as chunks"},
  };
  for (const auto& c : cases) {
    const CommandRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << commandText(c.arguments) << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << commandText(c.arguments) << "\n"
                                                                << result.output;
  }
  // Every case failed before writing, so never.wav must not exist.
  EXPECT_FALSE(std::filesystem::exists(folder + "never.wav"));
}

}  // namespace
