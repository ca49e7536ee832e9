// The program state through the built library, as a workstation saves a
// project and opens it again: the chunk of one instance restored into a
// fresh one renders the same audio and gives the same chunk back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drum/files/program_chunk.h"
#include "drum/files/riff_wav_writer.h"
#include "platform/vst/hosted_plugin.h"
#include "tests/support/scratch_user.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace vst;
using vemo::drum::ChunkTrack;
using vemo::drum::ProgramChunk;

// A host that answers only two queries, the version and the time; every other opcode gets 0. Its
// time info reports 44100 Hz, 128 BPM and a playing transport with a valid tempo, so the plugin's
// sequencer runs while the test renders.
class PlayingHost : public HostContext {
 public:
  PlayingHost() {
    time.sampleRate = 44100.0;
    time.tempo = 128.0;
    time.flags = kVstTransportPlaying | kVstTempoValid;
  }
  intptr_t onHostCall(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) override {
    if (opcode == audioMasterVersion) return kVstVersion;
    // The answer is the address of the member time, so the samplePos that render moves between
    // blocks is what the plugin reads on its next query.
    if (opcode == audioMasterGetTime) return reinterpret_cast<intptr_t>(&time);
    return 0;
  }
  VstTimeInfo time{};
};

// Deterministic noise from a linear congruential step: the top 16 bits of the seed minus 32768
// span -32768 to 32767, scaled by (frames - i) / frames into a linear fade. With frames 4000,
// sample 2000 is at half its raw value. The same seed always gives the same samples.
std::vector<int16_t> burst(uint32_t seed, int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    out[static_cast<size_t>(i)] =
        static_cast<int16_t>((static_cast<int32_t>(seed >> 16) - 32768) * (frames - i) / frames);
  }
  return out;
}

// A song whose samples lie in the application folder, stored relative to it.
ProgramChunk song() {
  // Twelve tracks. Track 0 plays 127 on steps 0, 4, 8 and 12. Track 1 plays 70 on every even step
  // from 2 to 14, and s % 4 == 2 marks steps 2, 6, 10 and 14 as fills.
  ProgramChunk chunk;
  chunk.tracks.resize(12);
  chunk.tracks[0].samplePath = "\\Samples\\kick.wav";
  chunk.tracks[1].samplePath = "\\Samples\\hat.wav";
  chunk.tracks[1].values[vemo::drum::kValuePan] = 0.8f;
  chunk.tracks[1].values[vemo::drum::kValueEqOnSample] = 1.0f;
  chunk.tracks[1].values[vemo::drum::kValueEqFirstBand + 5] = -0.5f;
  for (int s = 0; s < 16; s += 4) chunk.tracks[0].velocity[0][static_cast<size_t>(s)] = 127;
  for (int s = 2; s < 16; s += 2) {
    chunk.tracks[1].velocity[0][static_cast<size_t>(s)] = 70;
    chunk.tracks[1].fill[0][static_cast<size_t>(s)] = s % 4 == 2 ? 1 : 0;
  }
  // Every one of the 16 patterns is 16 steps long.
  for (int p = 0; p < 16; ++p) chunk.length[static_cast<size_t>(p)] = 16;
  chunk.sequencer[vemo::drum::kSeqPlaySwitch] = 1;
  chunk.sequencer[vemo::drum::kSeqInternalTempo] = 120;
  chunk.sequencer[vemo::drum::kSeqSwing] = 20;
  chunk.sequencer[vemo::drum::kSeqFillAttenuation] = 64;
  chunk.sequencer[vemo::drum::kSeqTriggerKey] = -1;
  chunk.master[vemo::drum::kMasterEqOn] = 1.0f;
  // Master entries 1 to 9 all take 0.5.
  for (int i = 1; i < 10; ++i) chunk.master[static_cast<size_t>(i)] = 0.5f;
  return chunk;
}

// SetUp writes the two samples under the scratch user's data folder, where the relative paths of
// song resolve. home_ is declared before user_, so the folder exists before user_ takes its path.
class DrumPluginState : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path samples =
        user_.dataBase() / "VEMO Studio" / "Pulsor Drums" / "Samples";
    std::filesystem::create_directories(samples);
    write(samples / "kick.wav", vemo::drum::wavFileBytes(1, 44100, burst(1, 20000)));
    write(samples / "hat.wav", vemo::drum::wavFileBytes(1, 48000, burst(2, 4000)));
  }
  static void write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Returns null when loading fails, and the caller asserts on it. A loaded plugin is opened,
  // given 44100 Hz and 512-frame blocks, and resumed before rendering.
  std::unique_ptr<HostedPlugin> load(PlayingHost& host) {
    LoadResult result = HostedPlugin::load(DRUM_PLUGIN, host);
    EXPECT_EQ(result.status, LoadStatus::Loaded) << result.message;
    if (result.plugin) {
      result.plugin->open();
      result.plugin->setSampleRate(44100.0f);
      result.plugin->setBlockSize(512);
      result.plugin->resume();
    }
    return std::move(result.plugin);
  }

  // Rewinds samplePos to 0, so both instances start at the same song position. Each block advances
  // it by 512, and 3 × 44100 ends with a 204-frame block. Returns the left channel followed by the
  // right, 2 × frames values.
  static std::vector<float> render(HostedPlugin& plugin, PlayingHost& host, int frames) {
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    host.time.samplePos = 0;
    for (int done = 0; done < frames; done += 512) {
      float* outputs[2] = {left.data() + done, right.data() + done};
      plugin.processReplacing(nullptr, outputs, std::min(512, frames - done));
      host.time.samplePos += 512;
    }
    left.insert(left.end(), right.begin(), right.end());
    return left;
  }

  vemo::support::TemporaryFolder home_{"vemo-drum-state"};
  vemo::support::ScratchUser user_{home_.path()};
};

TEST_F(DrumPluginState, AFreshInstanceRestoresTheSameSoundAndChunk) {
  PlayingHost hostA, hostB;
  auto a = load(hostA);
  auto b = load(hostB);
  ASSERT_TRUE(a && b);
  const std::vector<uint8_t> written = vemo::drum::writeProgramChunk(song());
  ASSERT_TRUE(a->setChunk(written, true));
  const std::span<const uint8_t> saved = a->getChunk(true);
  const std::vector<uint8_t> chunk(saved.begin(), saved.end());
  // The chunk has a 1512-byte part plus 3580 bytes for each track: 1512 + 12 × 3580 = 44472.
  EXPECT_EQ(chunk.size(), 1512u + 12u * 3580u);

  // Restoring into the second instance and reading it back must give the same bytes.
  ASSERT_TRUE(b->setChunk(chunk, true));
  const std::span<const uint8_t> again = b->getChunk(true);
  EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), chunk);

  const std::vector<float> heardA = render(*a, hostA, 3 * 44100);
  const std::vector<float> heardB = render(*b, hostB, 3 * 44100);
  // loud counts samples above 0.01 across both channels. More than 10000 of 264600 shows the song
  // really played, so the equality above is not just silence against silence.
  size_t loud = 0;
  for (size_t i = 0; i < heardA.size(); ++i) {
    ASSERT_EQ(heardA[i], heardB[i]) << i;
    loud += std::fabs(heardA[i]) > 0.01f;
  }
  EXPECT_GT(loud, 10000u);

  // A block the state reader refuses changes nothing.
  EXPECT_FALSE(b->setChunk(std::span(chunk).first(chunk.size() - 1), true));
  // The chunk truncated by one byte was refused, so b still returns the chunk it held before.
  const std::span<const uint8_t> unchanged = b->getChunk(true);
  EXPECT_EQ(std::vector<uint8_t>(unchanged.begin(), unchanged.end()), chunk);
}

}  // namespace
