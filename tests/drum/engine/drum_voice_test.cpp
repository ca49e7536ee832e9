// The sample voice: play range, direction, loop, release, velocity gain and
// pitch, driven tick by tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "drum/engine/drum_sample.h"
#include "drum/engine/drum_voice.h"
#include "drum/engine/track_settings.h"

namespace vemo::drum {
namespace {

class VoiceTest : public ::testing::Test {
 protected:
  // A ramp (frame i holds i) shows the position in the output.
  void load(int frames, bool ramp = true) {
    sample.data.resize(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
      sample.data[static_cast<size_t>(i)] = static_cast<int16_t>(ramp ? i : 16384);
    voice.sample = &sample;
    voice.sampleIndex = 0;
    voice.rate = 1.0f;
    voice.clampStartAndEnd(settings);
  }
  void points(float start, float end) {
    settings.set(0, Setting::SampleStart, start);
    settings.set(0, Setting::SampleEnd, end);
    voice.clampStartAndEnd(settings);
  }
  std::vector<float> ticks(int count) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) out.push_back(voice.tick(settings));
    return out;
  }

  TrackSettings settings;
  DrumSample sample;
  DrumVoice voice;
};

TEST_F(VoiceTest, PlaysBetweenStartAndEndInEitherDirectionOnceOrLooped) {
  struct Case {
    bool reverse, loop;
    float start, end;
    int ticks;
    float position;  // after that many ticks
  } cases[] = {
      {false, false, 0.25f, 0.75f, 1, 26.0f},   // starts at start·F, moves on by the rate
      {false, false, 0.25f, 0.75f, 60, 85.0f},  // held: runs on past the end in silence
      {false, true, 0.25f, 0.75f, 50, 25.0f},   // reaching endPos jumps back to startPos
      {false, true, 0.25f, 0.75f, 51, 26.0f},
      {true, false, 0.0f, 1.0f, 1, 98.0f},  // reverse starts at end·F − 1 = 99
      {true, true, 0.0f, 1.0f, 99, 0.0f},
      {true, true, 0.0f, 1.0f, 100, 100.0f},  // passing startPos jumps to endPos
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "reverse " << c.reverse << " loop " << c.loop << " ticks " << c.ticks);
    settings.resetTrack(0);
    voice.reset();
    load(100);
    settings.set(0, Setting::Reverse, c.reverse ? 1.0f : 0.0f);
    settings.set(0, Setting::Loop, c.loop ? 1.0f : 0.0f);
    points(c.start, c.end);
    voice.noteOn(36, 127, 0.0f, 0);
    ticks(c.ticks);
    EXPECT_FLOAT_EQ(voice.position, c.position);
  }
}

TEST_F(VoiceTest, OutputsTheInterpolatedFrameOnlyInsideStartToEndMinusThree) {
  load(100);
  points(0.25f, 0.75f);
  voice.rate = 0.5f;
  voice.noteOn(36, 127, 0.0f, 0);  // level velocity 0: velocity gain 1
  const std::vector<float> out = ticks(120);
  // Tick k (from 0) plays position 25 + 0.5·(k + 1) with the velocity gain
  // rising 1% per tick from 0 (it is still 0 on the starting tick).
  for (int k = 0; k < 120; ++k) {
    const double position = 25.0 + 0.5 * (k + 1);
    const double gain = 1.0 - std::pow(0.99, k);
    const double expected = position < 72.0 ? position / 32768.0 * gain : 0.0;
    ASSERT_NEAR(out[static_cast<size_t>(k)], expected, 1e-6) << k;
  }
}

TEST_F(VoiceTest, ASampleShorterThanFourFramesNeverSounds) {
  load(3);
  voice.noteOn(36, 127, 0.0f, 0);
  for (float s : ticks(10)) EXPECT_EQ(s, 0.0f);
}

TEST_F(VoiceTest, NoteOffReleasesOnlyWithoutDecayButAChokeAlwaysFades) {
  struct Case {
    float decay;
    VoiceRequest stop;
    bool fades;
  } cases[] = {
      {1.0f, kRequestStop, false}, {0.0f, kRequestStop, true}, {1.0f, kRequestChoke, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "decay " << c.decay << " request " << c.stop);
    settings.resetTrack(0);
    voice.reset();
    load(20000, false);
    settings.set(0, Setting::Decay, c.decay);
    voice.noteOn(36, 127, 0.0f, 0);
    ticks(1000);
    const float before = voice.tick(settings);
    voice.requestNote(c.stop);
    const std::vector<float> after = ticks(2000);
    if (c.fades) {
      // The fade falls by 0.99 per sample from the request on.
      EXPECT_NEAR(after[1], before * 0.99f, 1e-4);
      EXPECT_NEAR(after[100], before * std::pow(0.99f, 100.0f), 1e-4);
      EXPECT_EQ(after[1999], 0.0f);
      EXPECT_LT(voice.position, 0.0f);  // stopped
    } else {
      EXPECT_NEAR(after[1999], before, 1e-4);
    }
  }
}

TEST_F(VoiceTest, ANoteOffOnTheSampleOfANoteOnNeverSwallowsTheHit) {
  struct Case {
    float decay;
    VoiceRequest stop;
    bool lasts;  // still sounding 1000 samples later
  } cases[] = {
      {1.0f, kRequestStop, true}, {0.0f, kRequestStop, false}, {1.0f, kRequestChoke, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "decay " << c.decay << " request " << c.stop);
    settings.resetTrack(0);
    voice.reset();
    load(20000, false);
    settings.set(0, Setting::Decay, c.decay);
    voice.noteOn(36, 127, 0.0f, 0);
    voice.requestNote(c.stop);  // before the voice's next tick
    const std::vector<float> out = ticks(1000);
    // With decay the hit plays out; without it (or choked) the note has no
    // length and releases at once, as it would one sample later.
    EXPECT_EQ(out[999] > 0.4f, c.lasts) << out[999];
    EXPECT_FALSE(voice.held);
  }
}

TEST_F(VoiceTest, VelocityGainRisesOnePercentPerSampleAndFallsAtOnce) {
  load(20000, false);
  voice.noteOn(36, 64, 1.0f, 0);  // level velocity 1: gain = velocity / 128
  ticks(3000);
  EXPECT_NEAR(voice.velGainSmooth, 64.0f / 128.0f, 1e-5);

  voice.noteOn(36, 127, 1.0f, 0);  // the key is still down: the gain target is taken at once
  voice.tick(settings);
  const float start = voice.velGainSmooth;
  ticks(9);
  const double expected = 127.0 / 128.0 - (127.0 / 128.0 - start) * std::pow(0.99, 9);
  EXPECT_NEAR(voice.velGainSmooth, expected, 1e-5);

  voice.noteOn(36, 16, 1.0f, 0);
  ticks(2);
  EXPECT_FLOAT_EQ(voice.velGainSmooth, 16.0f / 128.0f);
}

TEST_F(VoiceTest, ANewNoteOnASoundingVoiceFadesTheOldSoundThenRestarts) {
  load(20000);
  voice.noteOn(36, 127, 0.0f, 0);
  ticks(5000);
  EXPECT_FLOAT_EQ(voice.position, 5000.0f);
  voice.noteOn(36, 127, 0.0f, 0);  // decay on, still sounding: fade first
  std::vector<float> out = ticks(3000);
  EXPECT_NEAR(out[1], out[0] * 0.99f, 0.01f * std::fabs(out[0]));
  // Once the fading sound fell below 0.0001 the voice restarted at its start.
  EXPECT_LT(voice.position, 3000.0f);
}

// The render takes a voice a run of samples at a time (requests arrive only
// between runs): every run length must give what tick after tick gives,
// through starts, restarts, note-offs, chokes, releases and loops.
TEST_F(VoiceTest, ARunGivesExactlyWhatTickAfterTickGives) {
  // Runs cross the end points and loop turns, releases end inside them;
  // the pitch stands still, creeps, or leaps several frames per sample.
  struct Case {
    float decay, reverse, loop, rate;
  } cases[] = {{1, 0, 0, 1.0f},  {0, 0, 0, 0.77f},  {1, 1, 0, 1.3f},   {0, 0, 1, 2.5f},
               {1, 1, 1, 0.5f},  {0, 0, 0, 0.0f},   {1, 0, 0, 0.001f}, {0, 1, 1, 0.003f},
               {0, 0, 1, 31.7f}, {1, 1, 0, 11.25f}, {0, 1, 1, 0.999f}, {0, 0, 0, 3.3f},
               {0, 1, 0, 5.0f},  {1, 0, 0, 0.18f}};
  // Requests at these samples (start, stop, choke, start again).
  const struct {
    int at;
    VoiceRequest what;
  } requests[] = {{3, kRequestStart},    {700, kRequestStart},  {1500, kRequestStop},
                  {1501, kRequestStart}, {2400, kRequestChoke}, {2405, kRequestStart},
                  {2406, kRequestStop},  {4000, kRequestStart}, {4010, kRequestStop},
                  {9800, kRequestStart}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "decay " << c.decay << " reverse " << c.reverse << " loop " << c.loop);
    settings.resetTrack(0);
    settings.set(0, Setting::Decay, c.decay);
    settings.set(0, Setting::Reverse, c.reverse);
    settings.set(0, Setting::Loop, c.loop);
    voice.reset();
    load(3000, false);
    // Noise, so that every interpolation weight shows.
    uint32_t noise = 12345;
    for (int16_t& frame : sample.data) {
      noise = noise * 1664525u + 1013904223u;
      frame = static_cast<int16_t>(noise >> 16);
    }
    points(0.1f, 0.4f);
    DrumVoice runs;
    runs.sample = &sample;
    runs.clampStartAndEnd(settings);
    voice.rate = runs.rate = c.rate;

    std::vector<float> expected, got;
    int next = 0;
    int length = 1;
    for (int at = 0; at < 10000; at += length) {
      length = std::min(1 + (at * 7) % 16, 10000 - at);
      for (const auto& r : requests) {
        if (r.at >= at && r.at < at + length) length = r.at == at ? length : r.at - at;
      }
      for (; next < static_cast<int>(std::size(requests)) && requests[next].at == at; ++next) {
        const int velocity = 40 + 20 * next;
        for (DrumVoice* v : {&voice, &runs}) {
          if (requests[next].what == kRequestStart) {
            v->noteOn(36, velocity, 1.0f, 0);
          } else {
            v->requestNote(requests[next].what);
          }
        }
      }
      for (int k = 0; k < length; ++k) expected.push_back(voice.tick(settings));
      float out[16];
      if (!runs.render(settings, out, length)) std::fill_n(out, length, 0.0f);
      got.insert(got.end(), out, out + length);
    }
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "sample " << i;
    EXPECT_EQ(runs.position, voice.position);
    EXPECT_EQ(runs.velGainSmooth, voice.velGainSmooth);
    EXPECT_EQ(runs.fade, voice.fade);
  }
}

TEST_F(VoiceTest, StartAndEndAreClampedToTheSample) {
  load(100);
  points(0.5f, 0.25f);  // an end before the start becomes the start
  EXPECT_FLOAT_EQ(voice.startPos, 50.0f);
  EXPECT_FLOAT_EQ(voice.endPos, 50.0f);
  points(-2.0f, 7.0f);  // fractions outside 0..1 never point past the data
  EXPECT_FLOAT_EQ(voice.startPos, 0.0f);
  EXPECT_FLOAT_EQ(voice.endPos, 100.0f);
}

TEST(ScaleQuantisation, MapsTheVelocityOffsetOntoTheScale) {
  const uint16_t major = (1 << 0) | (1 << 4) | (1 << 7);  // {0, 4, 7}
  struct Case {
    float semitones;
    uint16_t mask;
    float expected;
  } cases[] = {
      {12.0f, major, 12.0f},  // octave 1, degree 0
      {5.0f, major, 4.0f},    // degree 5 → list[5·3/12] = list[1]
      {11.9f, major, 7.0f},   // truncated to 11 → list[2]
      {-1.0f, major, -5.0f},  // degree −1 → 11 of the octave below: 7 − 12
      {5.5f, 0, 5.5f},        // no scale: unchanged
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(quantiseToScale(c.semitones, c.mask), c.expected) << c.semitones;
  }
}

TEST(VoiceRate, CombinesVelocityPitchTuneAndSampleRate) {
  TrackSettings settings;
  DrumSample sample;
  sample.data.assign(10, 0);
  sample.sampleRate = 22050.0f;
  DrumVoice voice;
  voice.sample = &sample;
  voice.velocity = 127;
  settings.set(0, Setting::TuneVelocity, 12.0f);
  voice.updateRate(settings, 0, 1.5f, 44100);
  EXPECT_FLOAT_EQ(voice.rate, 2.0f * 1.5f * 0.5f);
  voice.updateRate(settings, 0, std::nanf(""), 44100);
  EXPECT_EQ(voice.rate, 0.0f);  // never a rate that is not a number
}

TEST(TrackGains, FollowTheLevelAndSendLaws) {
  EXPECT_NEAR(levelGainOf(0.869176f, false), 1.0f, 1e-5);
  EXPECT_NEAR(levelGainOf(0.5f, false), std::pow(200.0, 0.5) / 100.0, 1e-6);
  EXPECT_EQ(levelGainOf(0.01f, false), 1e-6f);
  EXPECT_EQ(levelGainOf(1.0f, true), 1e-6f);
  EXPECT_NEAR(sendGainOf(1.0f), 1.0f, 1e-6);
  EXPECT_EQ(sendGainOf(0.005f), 1e-6f);
}

}  // namespace
}  // namespace vemo::drum
