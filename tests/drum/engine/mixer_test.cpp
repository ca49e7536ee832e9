// The render loop and mixer, played through processEvents and
// processReplacing: note timing, the gain and pan laws, the master level,
// solo and mute, the per-track outputs, and the equalisers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drum/engine/master_level.h"
#include "drum_test_rig.h"

namespace vemo::drum {
namespace {

using testing::DrumRig;
using testing::firstNonZero;

constexpr uint8_t kNoteOn = 0x90;

// Long enough for the master gain (k = 0.0002), the voice fade-in and the
// voice gains to reach their targets.
constexpr int kSettle = 200000;

std::vector<int16_t> constantFrames(int16_t value, int frames = 44100) {
  return std::vector<int16_t>(static_cast<size_t>(frames), value);
}

std::vector<int16_t> sineFrames(double hz, double amplitude, int frames = 44100) {
  std::vector<int16_t> out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    out[static_cast<size_t>(i)] =
        static_cast<int16_t>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / 44100.0));
  }
  return out;
}

double peak(const std::vector<float>& samples, int from, int to) {
  double p = 0.0;
  for (int i = from; i < to; ++i)
    p = std::max(p, std::fabs(static_cast<double>(samples[static_cast<size_t>(i)])));
  return p;
}

// A rig with a constant sample (0.5 of full scale) on track 0 whose velocity
// does not scale it.
void prepareConstantTrack(DrumRig& rig, int track = 0, int16_t value = 16384) {
  rig.giveSample(track, "/kit/track" + std::to_string(track) + ".wav",
                 constantFrames(value, 100000));
  rig.drums->trackSettings().set(track, Setting::LevelVelocity, 0.0f);
}

TEST(Mixer, ANoteSoundsWithTheLevelAndPanLaws) {
  struct Case {
    float level, pan;
  } cases[] = {{0.869176f, 0.5f},  {0.869176f, 0.0f}, {0.7f, 0.25f},    {0.9f, 0.4f},
               {0.869176f, 0.75f}, {0.6f, 0.9f},      {0.869176f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " pan " << c.pan);
    DrumRig rig;
    rig.build();
    prepareConstantTrack(rig);
    rig.drums->setParameter(0, c.level);
    rig.drums->setParameter(1, c.pan);
    rig.render(kSettle);

    const double L = std::pow(200.0, c.level) / 100.0;
    double left, right;
    if (c.pan <= 0.5f) {
      left = L;
      right = (c.pan <= 0.25f ? c.pan : 3.0 * c.pan - 0.5) * L;
    } else {
      right = L;
      left = (c.pan >= 0.75f ? 1.0 - c.pan : 2.5 - 3.0 * c.pan) * L;
    }

    rig.midi(10, kNoteOn, 36, 100);
    const auto out = rig.render(256);
    // The voice starts at the event's sample; its velocity gain rises from 0
    // by 1% per sample, so the sound is heard from the next sample on.
    EXPECT_EQ(out[0][10], 0.0f);
    // The master gain stops within float resolution of 1 (steps of 0.0002).
    const double master = rig.drums->masterGain();
    ASSERT_NEAR(master, 1.0, 5e-4);
    for (int k : {0, 100, 240}) {
      const double gain = 0.5 * (1.0 - std::pow(0.99, k + 1)) * master;
      EXPECT_NEAR(out[0][static_cast<size_t>(11 + k)], gain * left, 1e-4 * gain * L + 1e-6) << k;
      EXPECT_NEAR(out[1][static_cast<size_t>(11 + k)], gain * right, 1e-4 * gain * L + 1e-6) << k;
    }
  }
}

TEST(Mixer, EveryEventSoundsExactlyAtItsOffset) {
  for (int offset : {0, 1, 7, 200, 255}) {
    SCOPED_TRACE(offset);
    DrumRig rig;
    rig.build();
    prepareConstantTrack(rig);
    rig.render(1024);
    rig.midi(offset, kNoteOn, 36, 127);
    const auto out = rig.render(512);
    // The voice's first tick (at the offset) still has velocity gain 0.
    EXPECT_EQ(firstNonZero(out[0]), offset + 1);
  }
}

TEST(Mixer, TheSameMidiRendersTheSameAudioAtEveryBlockSize) {
  struct Note {
    int at;
    uint8_t status, note, velocity;
  };
  // At most one event in each 1024-sample window; some fall on the start of
  // a small block but inside a large one (1088, 2496, 4992).
  const Note song[] = {{37, 0x90, 36, 127},  {1088, 0x90, 37, 90},  {2496, 0x80, 37, 0},
                       {3333, 0x90, 36, 60}, {4992, 0x90, 37, 127}, {6200, 0x90, 36, 127},
                       {7169, 0xB0, 123, 0}};
  std::vector<float> reference;
  for (int block : {1024, 256, 64, 32}) {
    SCOPED_TRACE(block);
    DrumRig rig;
    rig.build();
    rig.giveSample(0, "/kit/a.wav", sineFrames(220.0, 12000.0, 20000));
    rig.giveSample(1, "/kit/b.wav", sineFrames(900.0, 9000.0, 30000));
    rig.drums->trackSettings().set(1, Setting::Decay, 0.0f);
    std::vector<float> left;
    for (int start = 0; start < 8192; start += block) {
      for (const Note& n : song) {
        if (n.at >= start && n.at < start + block)
          rig.midi(n.at - start, n.status, n.note, n.velocity);
      }
      const auto out = rig.render(block, block);
      left.insert(left.end(), out[0].begin(), out[0].end());
    }
    if (reference.empty()) {
      reference = left;
      ASSERT_GT(peak(reference, 0, 8192), 0.05);
    } else {
      ASSERT_EQ(left, reference);
    }
  }
}

TEST(Mixer, MasterLevelFollowsItsTableAndFadesIn) {
  const MasterLevelTable table = buildMasterLevelTable();
  EXPECT_FLOAT_EQ(table[127], 1.0f);
  EXPECT_NEAR(table[64], 0.25f, 1e-6);
  EXPECT_NEAR(table[63], 0.25f, 1e-6);
  EXPECT_EQ(table[0], 0.000001f);
  EXPECT_NEAR(20.0 * std::log10(table[1]), -59.4, 0.05);

  const struct {
    float value;
    const char* text;
  } texts[] = {{0.5f, "oo"}, {63.0f, "-12.6dB"}, {64.0f, "-11.8dB"}, {127.0f, "0.0dB"}};
  for (const auto& t : texts) EXPECT_EQ(masterLevelText(t.value), t.text) << t.value;
  EXPECT_EQ(trackLevelText(0.869176f), "0dB");
  EXPECT_EQ(trackLevelText(1.0f), "6.0dB");

  DrumRig rig;
  rig.build();
  rig.render(1000);  // from 0 toward 1.0 by 0.0002 per sample
  EXPECT_NEAR(rig.drums->masterGain(), 1.0 - std::pow(0.9998, 1000), 1e-4);
  rig.drums->setMasterLevel(63.0f);
  rig.render(kSettle);
  EXPECT_NEAR(rig.drums->masterGain(), 0.25f, 1e-4);
}

TEST(Mixer, TheFirstBlockAfterConstructionStartsSilent) {
  DrumRig rig;
  rig.build();
  prepareConstantTrack(rig);
  rig.midi(0, kNoteOn, 36, 127);
  const auto out = rig.render(4096);
  EXPECT_EQ(out[0][0], 0.0f);
  EXPECT_LT(std::fabs(out[0][100]), 0.001f);
  EXPECT_GT(peak(out[0], 3000, 4096), peak(out[0], 0, 1000));
}

TEST(Mixer, SoloAndMuteLeaveTheMasterButNotTheTrackOutputs) {
  DrumRig rig;
  rig.build(OutputMode::MultiOutput);
  ASSERT_EQ(rig.drums->getAeffect()->numOutputs, 18);
  prepareConstantTrack(rig, 0, 16384);  // 0.5
  prepareConstantTrack(rig, 1, 8192);   // 0.25
  rig.render(kSettle);
  rig.midi(0, kNoteOn, 36, 127);
  rig.midi(0, kNoteOn, 37, 127);
  rig.render(3000);

  const auto check = [&](double master, const char* what) {
    SCOPED_TRACE(what);
    const auto out = rig.render(64);
    const double velocity = 1.0;  // long settled
    EXPECT_NEAR(out[0][32], master * velocity, 1e-3);
    EXPECT_NEAR(out[1][32], master * velocity, 1e-3);
    EXPECT_NEAR(out[2][32], 0.5, 1e-3);   // "Drum 1", before pan, mute and solo
    EXPECT_NEAR(out[3][32], 0.25, 1e-3);  // "Drum 2"
    for (size_t o = 4; o < 14; ++o) EXPECT_EQ(out[o][32], 0.0f) << o;   // silent tracks
    for (size_t o = 14; o < 18; ++o) EXPECT_EQ(out[o][32], 0.0f) << o;  // empty send slots
  };
  check(0.75, "both");
  rig.drums->setSolo(1);
  check(0.25, "solo 2");
  rig.drums->setSolo(-1);
  rig.drums->setParameter(20 + 7, 1.0f);  // mute track 2
  check(0.5, "mute 2");
}

// Both passes of a band with the same coefficients: the response squared.
TEST(Mixer, TheTrackEqualiserAppliesItsBandTwice) {
  const auto render = [](bool eq) {
    DrumRig rig;
    rig.build();
    rig.giveSample(0, "/kit/sine.wav", sineFrames(1000.0, 4000.0));
    TrackSettings& s = rig.drums->trackSettings();
    s.set(0, Setting::LevelVelocity, 0.0f);
    s.set(0, Setting::Loop, 1.0f);
    if (eq) {
      s.eqOnSample[0] = 1.0f;
      s.eq[0].frequency[1] = static_cast<float>(std::log(1000.0 / 20.0) / std::log(800.0));
      s.eq[0].q[1] = 0.5f;     // Q 1
      s.eq[0].gain[1] = 0.6f;  // +12 dB
      EXPECT_TRUE(rig.drums->equaliserBandChanged(0, 1));
    }
    rig.render(kSettle);
    rig.midi(0, kNoteOn, 36, 127);
    const auto out = rig.render(30000);
    return peak(out[0], 20000, 30000);
  };
  const double ratio = render(true) / render(false);
  EXPECT_NEAR(ratio, std::pow(10.0, 12.0 / 20.0 * 2.0), 0.02 * ratio);
}

TEST(Mixer, TheMasterEqualiserFiltersBothChannelsOnce) {
  const auto render = [](bool eq) {
    DrumRig rig;
    rig.build();
    rig.giveSample(0, "/kit/sine.wav", sineFrames(1000.0, 4000.0));
    rig.drums->trackSettings().set(0, Setting::LevelVelocity, 0.0f);
    rig.drums->trackSettings().set(0, Setting::Loop, 1.0f);
    if (eq) {
      EqSettings& m = rig.drums->masterEqSettings();
      m.frequency[1] = static_cast<float>(std::log(1000.0 / 20.0) / std::log(800.0));
      m.q[1] = 0.5f;
      m.gain[1] = -0.3f;  // −6 dB
      EXPECT_TRUE(rig.drums->equaliserBandChanged(-1, 1));
      rig.drums->setMasterEqOn(true);
    }
    rig.render(kSettle);
    rig.midi(0, kNoteOn, 36, 127);
    const auto out = rig.render(30000);
    return std::pair(peak(out[0], 20000, 30000), peak(out[1], 20000, 30000));
  };
  const auto [plainL, plainR] = render(false);
  const auto [eqL, eqR] = render(true);
  EXPECT_NEAR(eqL / plainL, std::pow(10.0, -6.0 / 20.0), 0.01);
  EXPECT_NEAR(eqR / plainR, std::pow(10.0, -6.0 / 20.0), 0.01);
}

TEST(Mixer, ANoteAfterALongSilenceSoundsOnItsSampleWhateverTheBlocks) {
  // The machine asleep (voices still, track and master equalisers resting,
  // faded to 0) gives exactly 0; two notes wake it on their own sample,
  // with the same audio at every block size. (New equaliser coefficients
  // take effect at the end of a block: the first block is the same for all.)
  constexpr int kNoteAt = 1234;
  for (bool trackEq : {false, true}) {
    std::vector<float> reference[2];
    for (int block : {1000, 256, 64, 5}) {
      SCOPED_TRACE(::testing::Message() << "block " << block << " track eq " << trackEq);
      DrumRig rig;
      rig.build();
      rig.giveSample(0, "/kit/a.wav", sineFrames(220.0, 12000.0, 20000));
      rig.giveSample(1, "/kit/b.wav", sineFrames(900.0, 9000.0, 30000));
      TrackSettings& s = rig.drums->trackSettings();
      s.eqOnSample[0] = trackEq ? 1.0f : 0.0f;
      s.eq[0].gain[0] = 0.4f;
      ASSERT_TRUE(rig.drums->equaliserBandChanged(0, 0));
      rig.drums->masterEqSettings().gain[1] = -0.3f;
      ASSERT_TRUE(rig.drums->equaliserBandChanged(-1, 1));
      rig.drums->setMasterEqOn(true);
      rig.render(1024, 1024);
      rig.render(kSettle, block);
      ASSERT_TRUE(rig.drums->equalisers().masterSilent());
      ASSERT_EQ(rig.drums->equalisers().trackSilent(0), trackEq);
      const int before = kNoteAt / block * block;
      const auto quiet = rig.render(4000 + before, block);
      for (const auto& channel : {quiet[0], quiet[1]}) {
        ASSERT_EQ(std::count(channel.begin(), channel.end(), 0.0f), 4000 + before);
      }
      rig.midi(kNoteAt - before, kNoteOn, 36, 127);
      rig.midi(kNoteAt - before, kNoteOn, 37, 100);
      const auto out = rig.render(8000, block);
      for (int c = 0; c < 2; ++c) {
        // The voices' first tick (on the note's sample) has velocity gain 0.
        EXPECT_EQ(firstNonZero(out[c]), kNoteAt - before + 1);
        const std::vector<float> heard(out[c].begin() + (kNoteAt - before),
                                       out[c].begin() + (kNoteAt - before) + 6000);
        if (reference[c].empty()) {
          reference[c] = heard;
          ASSERT_GT(peak(heard, 0, 6000), 0.05);
        } else {
          ASSERT_EQ(heard, reference[c]);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vemo::drum
