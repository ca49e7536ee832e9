// The MIDI export read back by the command-line host's reader and played
// into a fresh drum machine sounds the same hits, at the same samples, as
// the patterns played by the sequencer: swing, fills, fill attenuation and
// a chain of two patterns included. At 120 BPM and 48 kHz a tick is exactly
// 250 samples, so the two must agree to the sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "drum_test_rig.h"
#include "tools/midifile/midi_file.h"

namespace vemo::drum {
namespace {

using testing::DrumRig;
using testing::TestHost;

constexpr int kRate = 48000;
constexpr int kBlock = 64;            // shorter than a tick: one tick's events per block
constexpr int kSamplesPerTick = 250;  // 48000 × 60 / 120 / 96
constexpr int kWarmUp = 48000;
constexpr int kTracks = 4;

// A fresh multi-output instance at 48 kHz whose tracks play short clicks,
// settled with the transport stopped.
void prepare(DrumRig& rig) {
  rig.build(OutputMode::MultiOutput);
  rig.drums->setSampleRate(static_cast<float>(kRate));
  TestHost::time.sampleRate = kRate;
  TestHost::time.flags = vst::kVstTempoValid;  // stopped
  for (int t = 0; t < kTracks; ++t) {
    rig.giveSample(t, "/kit/" + std::to_string(t) + ".wav",
                   std::vector<int16_t>(24, static_cast<int16_t>(4000 * (t + 1))), kRate);
  }
  rig.render(kWarmUp, kBlock);
  TestHost::time.samplePos = 0.0;
}

// The per-track outputs of the multi-output build.
std::vector<std::vector<float>> trackOutputs(const std::vector<std::vector<float>>& out) {
  return {out.begin() + 2, out.begin() + 2 + kTracks};
}

// The samples at which a track starts to sound after silence.
std::vector<int> onsets(const std::vector<float>& track) {
  std::vector<int> at;
  for (size_t i = 0; i < track.size(); ++i) {
    if (track[i] != 0.0f && (i == 0 || track[i - 1] == 0.0f)) at.push_back(static_cast<int>(i));
  }
  return at;
}

TEST(MidiExportRoundTrip, TheExportedFilePlaysTheHitsThePatternsPlay) {
  DrumRig patterns;
  prepare(patterns);
  PatternStore& p = patterns.drums->patterns();
  // At most one track per step, so the host's MIDI events of one block
  // reach the engine in the order they sound.
  p.velocity[0][0][0] = 120.0f;
  p.velocity[1][0][1] = 100.0f;  // swung
  p.fill[1][0][1] = 1.0f;
  p.velocity[2][0][3] = 90.0f;  // swung
  p.fill[2][0][3] = 3.0f;
  p.velocity[0][0][6] = 64.0f;
  p.fill[0][0][6] = 2.0f;
  p.velocity[3][0][12] = 127.0f;
  p.length[0] = 16;
  p.velocity[3][1][0] = 50.0f;
  p.velocity[1][1][5] = 110.0f;
  p.fill[1][1][5] = 3.0f;
  p.velocity[2][1][7] = 80.0f;
  p.length[1] = 8;
  p.inChain[0] = 1;
  p.inChain[1] = 1;
  p.settings.playOrder = kPlayChain;
  // Pattern 0 selected while another plays: the chain starts with it, as
  // the file does.
  patterns.drums->sequencer().playPattern(p, 15);
  p.settings.selectedPattern = 0;
  p.settings.swing = 64;
  p.settings.fillAttenuation = 100;
  const std::vector<uint8_t> file = patterns.drums->buildMidiFile();
  // One pass of the chain: 24 steps of 6000 samples.
  const int frames = 24 * 6000;
  TestHost::time.flags = vst::kVstTempoValid | vst::kVstTransportPlaying;
  const auto played = trackOutputs(patterns.render(frames, kBlock));

  const midifile::MidiReadResult read = midifile::readMidi(file);
  ASSERT_TRUE(read.ok()) << read.error;
  DrumRig midi;
  prepare(midi);
  std::vector<std::vector<float>> heard(kTracks);
  size_t next = 0;
  int noteOns = 0;
  for (int start = 0; start < frames; start += kBlock) {
    for (; next < read.file.events.size(); ++next) {
      const midifile::MidiEvent& e = read.file.events[next];
      const auto frame = static_cast<int>(e.tick) * kSamplesPerTick;
      if (frame >= start + kBlock) break;
      midi.midi(frame - start, e.bytes[0], e.bytes[1], e.bytes[2]);
      noteOns += e.bytes[0] == 0x90;
    }
    const auto block = trackOutputs(midi.render(kBlock, kBlock));
    for (int t = 0; t < kTracks; ++t)
      heard[t].insert(heard[t].end(), block[t].begin(), block[t].end());
  }
  EXPECT_EQ(noteOns, 1 + 2 + 4 + 3 + 1 + 1 + 4 + 1);
  for (int t = 0; t < kTracks; ++t) {
    SCOPED_TRACE(t);
    ASSERT_FALSE(onsets(played[t]).empty());
    EXPECT_EQ(onsets(heard[t]), onsets(played[t]));
    EXPECT_EQ(heard[t], played[t]);  // the same velocities too
  }
}

}  // namespace
}  // namespace vemo::drum
