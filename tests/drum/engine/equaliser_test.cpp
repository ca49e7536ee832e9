// The equaliser bands against the RBJ shelf and peak definitions, and the
// pending-update queue.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "drum/engine/equaliser_bank.h"
#include "drum/engine/track_settings.h"

namespace vemo::drum {
namespace {

// |H| in dB at frequency hz of a normalised biquad.
double responseDb(const BiquadCoefficients& c, double hz, double rate) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> h = (double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2) /
                                 (1.0 + double(c.a1) * z1 + double(c.a2) * z2);
  return 20.0 * std::log10(std::abs(h));
}

float frequencySetting(double hz) {
  return static_cast<float>(std::log(hz / 20.0) / std::log(800.0));
}

TEST(EqualiserCoefficients, ShelvesAndPeakHaveTheirGainWhereTheDefinitionPutsIt) {
  constexpr double kRate = 44100.0;
  struct Case {
    int band;
    double hz;
    float q, gain;
    double probeHz, expectedDb;
  } cases[] = {
      {0, 100.0, 0.5f, 0.6f, 5.0, 12.0},      // low shelf: full gain far below fc
      {0, 100.0, 0.5f, 0.6f, 15000.0, 0.0},   // ... none far above
      {0, 200.0, 0.5f, -0.45f, 200.0, -4.5},  // half the dB gain at fc
      {1, 1000.0, 0.5f, 0.6f, 1000.0, 12.0},  // peak: full gain at fc
      {1, 1000.0, 0.0f, -0.9f, 1000.0, -18.0},
      {1, 1000.0, 1.0f, 0.6f, 20.0, 0.0},      // ... none far away
      {2, 5000.0, 0.3f, 0.45f, 21000.0, 9.0},  // high shelf: full gain near Nyquist
      {2, 5000.0, 0.3f, 0.45f, 30.0, 0.0},
      {2, 3000.0, 0.7f, -0.3f, 3000.0, -3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "band " << c.band << " fc " << c.hz << " probe " << c.probeHz);
    const BiquadCoefficients coefficients = equaliserCoefficients(
        c.band, frequencySetting(c.hz), c.q, c.gain, static_cast<float>(kRate));
    EXPECT_NEAR(responseDb(coefficients, c.probeHz, kRate), c.expectedDb, 0.25);
  }
}

TEST(EqualiserCoefficients, QWidensOrNarrowsThePeak) {
  // Q = 0.2·25^q: a narrower peak has less gain one octave away.
  const auto octaveAway = [](float q) {
    return responseDb(equaliserCoefficients(1, frequencySetting(1000.0), q, 0.6f, 44100.0f), 2000.0,
                      44100.0);
  };
  EXPECT_GT(octaveAway(0.0f), octaveAway(0.5f) + 3.0);
  EXPECT_GT(octaveAway(0.5f), octaveAway(1.0f) + 3.0);
}

TEST(EqualiserBank, HoldsAtMost100PendingUpdatesAppliedInOrder) {
  EqualiserBank bank;
  EqSettings settings;
  settings.reset();
  int accepted = 0;
  for (int i = 0; i < 120; ++i) {
    settings.gain[1] = static_cast<float>(i) / 200.0f;
    accepted += bank.queueBand(3, 1, settings, 44100.0f) ? 1 : 0;
  }
  EXPECT_EQ(accepted, 100);
  bank.applyPending(12);
  EXPECT_EQ(bank.queue().pending(), 0u);
  // The last accepted update (i = 99) is in force.
  settings.gain[1] = 99.0f / 200.0f;
  const BiquadCoefficients expected =
      equaliserCoefficients(1, settings.frequency[1], settings.q[1], settings.gain[1], 44100.0f);
  EXPECT_EQ(bank.trackBand(3, 1).coefficients.b0, expected.b0);
  // Tracks outside those in use address the master.
  EXPECT_TRUE(bank.queueBand(14, 2, settings, 44100.0f));
  bank.applyPending(12);
  EXPECT_NE(bank.masterBand(2).coefficients.b0, 0.0f);
  EXPECT_EQ(bank.trackBand(14, 2).coefficients.b0, 0.0f);
}

TEST(EqualiserBank, BothEqSwitchesOnMakeTheTargetTwo) {
  EqualiserBank bank;
  EqSettings settings;
  settings.reset();
  bank.applyBandNow(0, 0, settings, 44100.0f);
  bank.processTrack(0, 2.0f, 0.5f);
  EXPECT_EQ(bank.trackBand(0, 0).target, 2.0f);
  EXPECT_NEAR(bank.trackBand(0, 0).wet[0], 0.02f, 1e-7);  // rose by 0.01 of the target
}

// The law of one track's cascade, one sample, written out plainly: the
// reference for the bank, which runs four tracks in the lanes of a vector.
struct ReferenceCascade {
  BiquadCoefficients c[kEqBands];
  BiquadState state[kEqBands][2] = {};
  float wet[kEqBands][2] = {};

  float step(float target, float x) {
    for (int band = 0; band < kEqBands; ++band) {
      for (int pass = 0; pass < 2; ++pass) {
        float& w = wet[band][pass];
        if (target - w > 1e-6f) w += 0.01f * (target - w);
        const float in = nonZeroInput(x);
        const float y = biquadStep(c[band], state[band][pass], in);
        x = y * w + (1.0f - w) * in;
      }
    }
    return x;
  }
};

struct RandomEqualisers {
  static constexpr int kTracks = 12;
  EqualiserBank bank;
  ReferenceCascade reference[kTracks];
  std::mt19937 random{17};

  explicit RandomEqualisers(float gainRange) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), gain(-gainRange, gainRange);
    for (int t = 0; t < kTracks; ++t) {
      EqSettings settings;
      settings.reset();
      for (int band = 0; band < kEqBands; ++band) {
        settings.frequency[band] = unit(random);
        settings.q[band] = unit(random);
        settings.gain[band] = t == 5 ? 0.0f : gain(random);  // track 5: every band at 0 dB
        bank.applyBandNow(t, band, settings, 44100.0f);
        reference[t].c[band] = bank.trackBand(t, band).coefficients;
      }
    }
  }
};

// Feeds the bank runs of 1..kMaxRun samples of chain values (frames × tracks).
struct RunFeeder {
  std::mt19937 random{5};
  bool single = false;  // every sample through processTracks

  void feed(EqualiserBank& bank, const float* active, std::vector<float>& samples, int frames) {
    std::uniform_int_distribution<int> length(1, kMaxRun);
    for (int start = 0; start < frames;) {
      const int count = single ? 1 : std::min(frames - start, length(random));
      if (single) {
        bank.processTracks(RandomEqualisers::kTracks, active, &samples[start * kMaxTracks]);
      } else {
        float run[kMaxTracks][kMaxRun];
        for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
          for (int i = 0; i < count; ++i) run[t][i] = samples[(start + i) * kMaxTracks + t];
        }
        bank.processTrackRun(RandomEqualisers::kTracks, active, run, count);
        for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
          for (int i = 0; i < count; ++i) samples[(start + i) * kMaxTracks + t] = run[t][i];
        }
      }
      start += count;
    }
  }
};

TEST(EqualiserBank, FourTracksAtOnceFollowTheCascadeLawBitForBit) {
  // Runs of any length; tracks switched on and off (their state waits),
  // targets 1 and 2, inputs with exact zeros, 0 dB bands, gains up to 20 dB.
  RandomEqualisers eq(1.0f);
  RunFeeder feeder;
  std::uniform_real_distribution<float> signal(-1.0f, 1.0f), unit(0.0f, 1.0f);
  float active[kMaxTracks] = {};
  constexpr int kStretch = 700;
  for (int stretch = 0; stretch < 30; ++stretch) {
    for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
      const float pick = unit(eq.random);
      active[t] = pick < 0.2f ? 0.0f : pick < 0.6f ? 1.0f : 2.0f;
    }
    if (stretch == 0) std::fill(active, active + 4, 1.0f);  // a first group with every lane on
    std::vector<float> samples(kStretch * kMaxTracks), expected(kStretch * kMaxTracks);
    for (int i = 0; i < kStretch; ++i) {
      for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
        const float x = unit(eq.random) < 0.3f ? 0.0f : 0.5f * signal(eq.random);
        samples[i * kMaxTracks + t] = x;
        expected[i * kMaxTracks + t] = active[t] != 0.0f ? eq.reference[t].step(active[t], x) : x;
      }
    }
    feeder.single = stretch % 5 == 4;
    feeder.feed(eq.bank, active, samples, kStretch);
    for (int i = 0; i < kStretch; ++i) {
      for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
        ASSERT_EQ(samples[i * kMaxTracks + t], expected[i * kMaxTracks + t])
            << "track " << t << " sample " << stretch * kStretch + i;
      }
    }
  }
  for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
    for (int band = 0; band < kEqBands; ++band) {
      const EqBand record = eq.bank.trackBand(t, band);
      for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(record.state[pass].y1, eq.reference[t].state[band][pass].y1);
        EXPECT_EQ(record.wet[pass], eq.reference[t].wet[band][pass]);
      }
    }
  }
}

TEST(EqualiserBank, ACascadeRestsOnSilenceFadesToExactZeroAndWakesOnTheFirstInput) {
  RandomEqualisers eq(0.5f);
  std::uniform_real_distribution<float> signal(-1.0f, 1.0f);
  float active[kMaxTracks] = {};
  std::fill(active, active + RandomEqualisers::kTracks, 1.0f);
  active[7] = 2.0f;
  float worst = 0.0f;
  float peak = 0.0f;
  const auto run = [&](int samples, bool sound) {
    for (int i = 0; i < samples; ++i) {
      float chain[kMaxTracks] = {};
      float expected[kMaxTracks] = {};
      for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
        // Track 0 never falls silent: its group computes, the others rest.
        chain[t] = sound || t == 0 ? 0.5f * signal(eq.random) : 0.0f;
        expected[t] = eq.reference[t].step(active[t], chain[t]);
      }
      eq.bank.processTracks(RandomEqualisers::kTracks, active, chain);
      for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
        ASSERT_TRUE(std::isfinite(chain[t]));
        worst = std::max(worst, std::fabs(chain[t] - expected[t]));
        peak = std::max(peak, std::fabs(expected[t]));
      }
    }
  };
  run(5000, true);
  EXPECT_FALSE(eq.bank.trackResting(3));
  worst = 0.0f;
  run(200000, false);
  // While resting the output fades from the cascade's floor (the 0.00001
  // input substitute through up to +20 dB of low shelf, or 2·3.2 - 1 per
  // pass at target 2) to exactly 0: it differs from the never-resting law by
  // at most that floor.
  EXPECT_LT(worst, 3e-4f);
  EXPECT_FALSE(eq.bank.trackResting(0));
  for (int t = 1; t < RandomEqualisers::kTracks; ++t) {
    // (Track 7, target 2, may circle more widely than the resting range and
    // then simply goes on filtering.)
    if (t == 7 && !eq.bank.trackResting(t)) continue;
    EXPECT_TRUE(eq.bank.trackSilent(t)) << t;
    EXPECT_EQ(eq.bank.processTrack(t, active[t], 0.0f), 0.0f) << t;
  }
  run(3, true);  // the first sound wakes every cascade
  for (int t = 0; t < RandomEqualisers::kTracks; ++t) EXPECT_FALSE(eq.bank.trackResting(t));
  worst = 0.0f;
  run(20000, true);
  // Waking from a state a few last bits away from the reference's: the
  // difference stays 100 dB below the signal (these cascades reach +60 dB).
  EXPECT_LT(worst, 1e-5f * peak);

  // New coefficients wake a resting cascade.
  run(200000, false);
  ASSERT_TRUE(eq.bank.trackResting(9));
  EqSettings settings;
  settings.reset();
  eq.bank.applyBandNow(9, 1, settings, 44100.0f);
  EXPECT_FALSE(eq.bank.trackResting(9));
}

TEST(EqualiserBank, RunsOfAnyLengthGiveTheSameOutputAsSingleSamples) {
  // Sound, long silences (resting, fading, silent), single tracks waking,
  // targets and coefficients changing between runs: every output and the
  // resting state agree bit for bit.
  RandomEqualisers single(0.5f), runs(0.5f);
  RunFeeder bySample, byRun;
  bySample.single = true;
  std::mt19937 random{3};
  std::uniform_real_distribution<float> signal(-1.0f, 1.0f), unit(0.0f, 1.0f);
  float active[kMaxTracks] = {};
  std::fill(active, active + RandomEqualisers::kTracks, 1.0f);
  int resting = 0;
  for (int stretch = 0; stretch < 24; ++stretch) {
    const int frames = stretch % 3 == 1 ? 9000 : 611;
    std::vector<float> samples(frames * kMaxTracks);
    for (int i = 0; i < frames; ++i) {
      for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
        const bool sounds = stretch % 3 == 0 || (stretch % 3 == 2 && t == stretch % 12 && i > 300);
        samples[i * kMaxTracks + t] = sounds ? 0.5f * signal(random) : 0.0f;
      }
    }
    std::vector<float> other = samples;
    bySample.feed(single.bank, active, samples, frames);
    byRun.feed(runs.bank, active, other, frames);
    for (int i = 0; i < frames * kMaxTracks; ++i) {
      ASSERT_EQ(samples[i], other[i]) << "stretch " << stretch << " sample " << i / kMaxTracks;
    }
    for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
      ASSERT_EQ(single.bank.trackResting(t), runs.bank.trackResting(t)) << t;
      resting += single.bank.trackResting(t) ? 1 : 0;
    }
    if (stretch % 4 == 3) {
      const int t = stretch % 12;
      active[t] = active[t] == 1.0f ? 2.0f : active[t] == 2.0f ? 0.0f : 1.0f;
      EqSettings settings;
      settings.reset();
      settings.gain[0] = unit(random) - 0.5f;
      single.bank.applyBandNow((t + 5) % 12, 0, settings, 44100.0f);
      runs.bank.applyBandNow((t + 5) % 12, 0, settings, 44100.0f);
    }
  }
  EXPECT_GT(resting, 0);
}

TEST(EqualiserBank, MasterBandsFilterBothChannelsAtOnceBitForBit) {
  // Blocks of any size, the master switched off (its bands fade out and
  // stop) and on again, exact zeros in the input.
  EqualiserBank bank;
  EqBand reference[kEqBands];
  std::mt19937 random{29};
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), signal(-1.0f, 1.0f);
  EqSettings settings;
  settings.reset();
  for (int band = 0; band < kEqBands; ++band) {
    settings.frequency[band] = unit(random);
    settings.q[band] = unit(random);
    settings.gain[band] = 2.0f * unit(random) - 1.0f;
    bank.applyBandNow(-1, band, settings, 44100.0f);
    reference[band].coefficients = bank.masterBand(band).coefficients;
  }
  std::uniform_int_distribution<int> blockSize(1, 300);
  for (int block = 0; block < 400; ++block) {
    const float masterOn = block < 150 || block >= 300 ? 1.0f : 0.0f;
    const int frames = blockSize(random);
    std::vector<float> left(frames), right(frames);
    for (int i = 0; i < frames; ++i) {
      left[i] = unit(random) < 0.2f ? 0.0f : signal(random);
      right[i] = unit(random) < 0.2f ? 0.0f : 0.5f * signal(random);
    }
    std::vector<float> expected[2] = {left, right};
    for (EqBand& band : reference) {
      if (masterOn == 0.0f && !(band.wet[0] > 1e-6f)) continue;
      for (int c = 0; c < 2; ++c) {
        for (float& sample : expected[c]) {
          band.wet[c] += 0.01f * (masterOn - band.wet[c]);
          const float x = nonZeroInput(sample);
          const float y = biquadStep(band.coefficients, band.state[c], x);
          sample = y * band.wet[c] + (1.0f - band.wet[c]) * x;
        }
      }
    }
    bank.processMaster(masterOn, left.data(), right.data(), frames);
    for (int i = 0; i < frames; ++i) {
      ASSERT_EQ(left[i], expected[0][i]) << "block " << block << " frame " << i;
      ASSERT_EQ(right[i], expected[1][i]) << "block " << block << " frame " << i;
    }
  }
  EXPECT_EQ(bank.masterBand(1).state[1].y1, reference[1].state[1].y1);
}

// The master's law with no rest, one channel, written out plainly.
struct ReferenceMaster {
  EqBand band[kEqBands];

  float step(int channel, float masterOn, float x) {
    for (EqBand& b : band) {
      if (masterOn == 0.0f && !(b.wet[0] > 1e-6f)) continue;
      b.wet[channel] += 0.01f * (masterOn - b.wet[channel]);
      const float in = nonZeroInput(x);
      const float y = biquadStep(b.coefficients, b.state[channel], in);
      x = y * b.wet[channel] + (1.0f - b.wet[channel]) * in;
    }
    return x;
  }
};

TEST(EqualiserBank,
     TheMasterRestsOnSilenceFadesToExactZeroAndWakesOnItsFirstSoundWhateverTheBlocks) {
  // Sound, a long silence, sound again from sample kWake on (right first,
  // left later), cut into blocks three ways.
  constexpr int kSilenceFrom = 5000, kWake = 40003, kFrames = 60000;
  std::vector<float> input[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
  std::mt19937 random{41};
  std::uniform_real_distribution<float> signal(-1.0f, 1.0f);
  for (int i = 0; i < kFrames; ++i) {
    const bool sound = i < kSilenceFrom || i >= kWake;
    input[0][i] = sound && i != kWake ? 0.5f * signal(random) : 0.0f;
    input[1][i] = sound ? 0.5f * signal(random) : 0.0f;
  }
  EqSettings settings;
  settings.reset();
  for (int band = 0; band < kEqBands; ++band) {
    settings.frequency[band] = 0.3f + 0.2f * static_cast<float>(band);
    settings.q[band] = 0.4f;
    settings.gain[band] = band == 0 ? 0.5f : -0.3f;  // a +10 dB low shelf
  }
  ReferenceMaster reference;
  std::vector<float> expected[2] = {input[0], input[1]};
  struct Cut {
    const char* name;
    int fixed;  // 0: random 1..300
  } cuts[] = {{"single samples", 1}, {"blocks of 256", 256}, {"random blocks", 0}};
  std::vector<float> first[2];
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    EqualiserBank bank;
    for (int band = 0; band < kEqBands; ++band) bank.applyBandNow(-1, band, settings, 44100.0f);
    if (first[0].empty()) {
      for (int band = 0; band < kEqBands; ++band) {
        reference.band[band].coefficients = bank.masterBand(band).coefficients;
      }
      for (int c = 0; c < 2; ++c) {
        for (float& x : expected[c]) x = reference.step(c, 1.0f, x);
      }
    }
    std::vector<float> out[2] = {input[0], input[1]};
    std::uniform_int_distribution<int> size(1, 300);
    bool rested = false;
    for (int start = 0; start < kFrames;) {
      const int frames = std::min(kFrames - start, cut.fixed != 0 ? cut.fixed : size(random));
      bank.processMaster(1.0f, &out[0][start], &out[1][start], frames);
      start += frames;
      rested = rested || bank.masterResting();
      if (start <= kWake && start >= kWake - 1000) {
        ASSERT_TRUE(bank.masterSilent()) << "at " << start;  // faded to exact 0 well before
      }
    }
    EXPECT_TRUE(rested);
    EXPECT_FALSE(bank.masterResting());  // woken
    float worstResting = 0.0f, worstAwake = 0.0f, peakAwake = 0.0f;
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < kFrames; ++i) {
        const float d = std::fabs(out[c][i] - expected[c][i]);
        if (i < kWake) worstResting = std::max(worstResting, d);
        if (i >= kWake) {
          worstAwake = std::max(worstAwake, d);
          peakAwake = std::max(peakAwake, std::fabs(expected[c][i]));
        }
      }
      // Exactly 0 from the end of the fade to the first sound, which is
      // filtered on its own sample.
      for (int i = kWake - 1000; i < kWake; ++i) ASSERT_EQ(out[c][i], 0.0f) << c << " " << i;
      ASSERT_NE(out[c][kWake], 0.0f) << c;
      if (first[c].empty()) {
        first[c] = out[c];
      } else {
        ASSERT_EQ(out[c], first[c]) << "channel " << c;
      }
    }
    // Resting replaces the floor the filters circle around on silence (the
    // 0.00001 input substitute through +10 dB) by a fade to 0; after waking
    // the last bits of a state that rested differ.
    EXPECT_LT(worstResting, 1e-4f);
    EXPECT_LT(worstAwake, 1e-5f * peakAwake);
  }
}

TEST(EqualiserBank, TheMasterWakesOnNewCoefficientsAndAMovingWetAmount) {
  EqSettings settings;
  settings.reset();
  settings.gain[1] = 0.4f;
  const auto settle = [](EqualiserBank& bank, float masterOn) {
    for (int block = 0; block < 100; ++block) {
      std::vector<float> l(256), r(256);
      bank.processMaster(masterOn, l.data(), r.data(), 256);
    }
  };
  struct Case {
    const char* name;
    std::function<void(EqualiserBank&)> change;
    float masterOnAfter;
  } cases[] = {
      {"new coefficients (now)",
       [&](EqualiserBank& b) { b.applyBandNow(-1, 1, settings, 44100.0f); }, 1.0f},
      {"new coefficients (queued)",
       [&](EqualiserBank& b) {
         b.queueBand(-1, 2, settings, 44100.0f);
         b.applyPending(12);
       },
       1.0f},
      {"switched off", [](EqualiserBank&) {}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EqualiserBank bank;
    bank.applyBandNow(-1, 0, settings, 44100.0f);
    settle(bank, 1.0f);
    ASSERT_TRUE(bank.masterSilent());
    c.change(bank);
    std::vector<float> l(16), r(16);
    bank.processMaster(c.masterOnAfter, l.data(), r.data(), 16);
    EXPECT_FALSE(bank.masterResting());
  }
}

TEST(EqualiserBank, RowsMarkedSilentAreNotReadAndChangeNothing) {
  // Two banks fed the same runs: one gets the silent rows as 0, the other
  // gets them marked and filled with NaN. Every other row, and every state,
  // stays equal; a group that runs leaves 0 in a marked row of its own.
  RandomEqualisers plain(0.5f), marked(0.5f);
  std::mt19937 random{8};
  std::uniform_real_distribution<float> signal(-1.0f, 1.0f);
  std::uniform_int_distribution<int> length(1, kMaxRun);
  float active[kMaxTracks] = {};
  std::fill(active, active + RandomEqualisers::kTracks, 1.0f);
  active[2] = 0.0f;
  for (int stretch = 0; stretch < 12; ++stretch) {
    // Which tracks are silent: all of them in every third stretch (the
    // groups come to rest), else a random few.
    uint32_t silent = 0;
    for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
      if (stretch % 3 == 1 || signal(random) > 0.3f) silent |= 1u << t;
    }
    for (int done = 0; done < 9000;) {
      const int frames = length(random);
      float a[kMaxTracks][kMaxRun] = {}, b[kMaxTracks][kMaxRun] = {};
      for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
        for (int i = 0; i < frames; ++i) {
          const bool quiet = ((silent >> t) & 1u) != 0;
          a[t][i] = quiet ? 0.0f : 0.5f * signal(random);
          b[t][i] = quiet ? std::numeric_limits<float>::quiet_NaN() : a[t][i];
        }
      }
      plain.bank.processTrackRun(RandomEqualisers::kTracks, active, a, frames);
      marked.bank.processTrackRun(RandomEqualisers::kTracks, active, b, frames, silent);
      for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
        for (int i = 0; i < frames; ++i) {
          if (((silent >> t) & 1u) != 0 && std::isnan(b[t][i])) continue;  // its group did not run
          ASSERT_EQ(a[t][i], b[t][i]) << "stretch " << stretch << " track " << t;
        }
      }
      done += frames;
    }
    for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
      ASSERT_EQ(plain.bank.trackResting(t), marked.bank.trackResting(t)) << t;
      ASSERT_EQ(plain.bank.trackSilent(t), marked.bank.trackSilent(t)) << t;
      ASSERT_EQ(plain.bank.trackBand(t, 2).state[1].y1, marked.bank.trackBand(t, 2).state[1].y1);
    }
  }
  // silentTracks: the tracks off, and those resting faded to 0 at their target.
  const uint32_t bits = marked.bank.silentTracks(RandomEqualisers::kTracks, active);
  for (int t = 0; t < RandomEqualisers::kTracks; ++t) {
    EXPECT_EQ(((bits >> t) & 1u) != 0, active[t] == 0.0f || marked.bank.trackSilent(t)) << t;
  }
}

}  // namespace
}  // namespace vemo::drum
