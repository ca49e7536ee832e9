// The effect frame with a minimal signal path: identity, programs, chunks,
// factory and user banks, MIDI program changes, metering and the gain laws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/byte_writer.h"
#include "common/fx_file.h"
#include "dsp/output_stage.h"
#include "effects/frame/effect_plugin.h"
#include "platform/os/memory_settings_store.h"

namespace {

using namespace vemo::effects;
using vemo::dsp::CrossfadeGains;
using vemo::dsp::crossfadeTargets;
using vemo::dsp::outputLevelGain;
using vemo::os::MemorySettingsStore;
using namespace vst;

// Display callback: the stored value to two decimals.
void showTwoDecimals(float stored, char* text, size_t size) {
  std::snprintf(text, size, "%.2f", stored);
}
// Display callback: the stored step index as an integer, with the fraction truncated.
void showStep(float stored, char* text, size_t size) {
  std::snprintf(text, size, "step %d", static_cast<int>(stored));
}

// Steps is a step index. The tests show a host value v stored as trunc(v * 5.2) and answered to
// the host as stored / 5, so the stored range 0..5 maps back onto 0..1.
const ParameterDescription kParameters[] = {
    {"Gain", 0.5f, showTwoDecimals},
    {"Steps", 0.0f, showStep, ParameterKind::StepIndex, {5.2f, 5.0f}},
    {"Mix", 0.5f, showTwoDecimals},
};

// Only the bank file name differs between the two identities. With "Test.fxb" the programs are
// named First..Fourth; with "Missing.fxb" they are all "-" and hold the parameter defaults.
EffectIdentity identityWithBank(const char* bankName) {
  return {"Test (1.0)", "VEMO test", fourCharCode("tEst"), 4, bankName, "-", true, kParameters};
}
const EffectIdentity kIdentity = identityWithBank("Test.fxb");
const EffectIdentity kIdentityWithoutBank = identityWithBank("Missing.fxb");

// Output = input * 2 * Gain, so every program sounds different.
class GainDsp {
 public:
  // The context is kept so that process reads the frame's live values at every sample.
  explicit GainDsp(const EffectContext& context) : context_(context) {}
  void sampleRateChanged() {}
  // Counts how often the frame asks for new targets; nothing in this file reads the count.
  void updateTargets() { ++updates; }
  void parameterChanged(int) {}
  void smoothingStep(bool) {}
  void beginBlock(AudioEffectX&, int32_t) {}
  void beforeSample(int32_t) {}
  // Gain 0.5 is unity. A program change shows in the output as a new constant, for example Gain
  // 0.25 gives 0.5 on a 1.0 input.
  void process(float inL, float inR, float& outL, float& outR) {
    const float gain = 2.0f * context_.live[0];
    outL = inL * gain;
    outR = inR * gain;
  }
  int updates = 0;

 private:
  EffectContext context_;
};

// Answers only the version request (2400, which getVstVersion reports); every other request gets
// 0.
intptr_t fakeHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

using TestEffect = EffectPlugin<GainDsp>;

// Passing a settings store lets the frame find a user bank under kUserKey/kUserValue at
// construction.
std::unique_ptr<TestEffect> makeEffect(MemorySettingsStore* settings = nullptr,
                                       const EffectIdentity& identity = kIdentity) {
  return std::make_unique<TestEffect>(fakeHost, identity, settings);
}

// Reads a name by index, so the current program does not change.
std::string programName(TestEffect& effect, int index) {
  char name[kTextBufferSize] = {};
  effect.getProgramNameIndexed(0, index, name);
  return name;
}

// Copies the frame's chunk into a vector the test owns.
std::vector<uint8_t> chunkOf(TestEffect& effect, bool isPreset) {
  void* data = nullptr;
  const int32_t size = effect.getChunk(&data, isPreset);
  const auto* bytes = static_cast<const uint8_t*>(data);
  return {bytes, bytes + size};
}

// A bank image of our test effect: every program named name<i>, Gain i/10.
std::vector<uint8_t> bankChunk(const char* name) {
  // Each program is a 24-byte name followed by three little-endian floats: Gain p/10, Steps 3.0
  // (stored form) and Mix 0.5. That is 36 bytes per program and 144 bytes in total, the layout
  // getChunk produces for a bank.
  std::vector<uint8_t> chunk;
  vemo::ByteWriter writer(chunk);
  for (int p = 0; p < 4; ++p) {
    writer.writeText(std::string(name) + std::to_string(p), 24);
    writer.writeF32LE(p / 10.0f);
    writer.writeF32LE(3.0f);
    writer.writeF32LE(0.5f);
  }
  return chunk;
}

// Wraps the 4-program chunk in an fx bank header carrying the given effect id and format version.
std::vector<uint8_t> userBank(int32_t id, int32_t version) {
  vemo::fx::Identity identity;
  identity.fxId = id;
  identity.formatVersion = version;
  return vemo::fx::buildChunkBank(identity, 4, bankChunk("User "));
}

// The settings location where the frame looks for a user bank, as the user-bank tests show.
const char kUserKey[] = "software\\VEMO test\\Data";
const char kUserValue[] = "VEMO test_UserBank";

// canDo matches whole strings only, so a trailing space gives −1. Only output pin 1 answers here,
// and input pin 0 does not.
TEST(EffectFrame, AnswersItsIdentity) {
  auto effect = makeEffect();
  const AEffect* record = effect->getAeffect();
  EXPECT_EQ(record->numInputs, 2);
  EXPECT_EQ(record->numOutputs, 2);
  EXPECT_EQ(record->uniqueID, fourCharCode("tEst"));
  EXPECT_EQ(record->version, 1);
  EXPECT_EQ(record->flags, effFlagsCanReplacing | effFlagsProgramChunks);
  char text[kTextBufferSize];
  effect->getEffectName(text);
  EXPECT_STREQ(text, "Test (1.0)");
  effect->getProductString(text);
  EXPECT_STREQ(text, "VEMO test");
  effect->getVendorString(text);
  EXPECT_STREQ(text, "VEMO");
  EXPECT_EQ(effect->getPlugCategory(), kPlugCategEffect);
  EXPECT_EQ(effect->getVstVersion(), 2400);
  EXPECT_EQ(effect->canDo("receiveVstEvents"), 1);
  EXPECT_EQ(effect->canDo("receiveVstMidiEvent"), 1);
  EXPECT_EQ(effect->canDo("midiProgramNames"), 0);
  EXPECT_EQ(effect->canDo("receiveVstEvents "), -1);

  VstPinProperties pin{};
  EXPECT_TRUE(effect->getOutputProperties(1, &pin));
  EXPECT_STREQ(pin.label, "VEMO test");
  EXPECT_EQ(pin.flags, 3);
  EXPECT_FALSE(effect->getOutputProperties(2, &pin));
  EXPECT_FALSE(effect->getInputProperties(0, &pin));
}

// Program 0's Steps answers 2/5, so the factory bank stores index 2. Without a bank file every
// value is its default.
TEST(EffectFrame, FactoryBankFillsTheProgramsAndProgramZeroIsInForce) {
  auto effect = makeEffect();
  EXPECT_EQ(programName(*effect, 0), "First");
  EXPECT_EQ(programName(*effect, 3), "Fourth");
  EXPECT_EQ(effect->getProgram(), 0);
  EXPECT_FLOAT_EQ(effect->getParameter(0), 0.5f);
  EXPECT_FLOAT_EQ(effect->getParameter(1), 2.0f / 5.0f);  // a step index answers stored / 5
  EXPECT_FLOAT_EQ(effect->getParameter(2), 0.25f);

  auto bare = makeEffect(nullptr, kIdentityWithoutBank);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(programName(*bare, p), "-");
  EXPECT_FLOAT_EQ(bare->getParameter(0), 0.5f);  // the defaults
  EXPECT_FLOAT_EQ(bare->getParameter(2), 0.5f);
}

// Each case gets a fresh store. Only a complete bank with our id and format version 1 replaces the
// factory names; a foreign id, version 2, truncation to 100 bytes or 300 bytes of filler all leave
// "First". Program 0 is current in every case.
TEST(EffectFrame, UserBankReplacesTheProgramsOnlyWhenItIsOurs) {
  const struct {
    const char* what;
    std::vector<uint8_t> value;
    const char* expectedName;
  } cases[] = {
      {"chunk bank", userBank(fourCharCode("tEst"), 1), "User 0"},
      {"foreign id", userBank(fourCharCode("othr"), 1), "First"},
      {"format version 2", userBank(fourCharCode("tEst"), 2), "First"},
      {"truncated",
       [] {
         auto v = userBank(fourCharCode("tEst"), 1);
         v.resize(100);
         return v;
       }(),
       "First"},
      {"garbage", std::vector<uint8_t>(300, 0x5A), "First"},
  };
  for (const auto& c : cases) {
    MemorySettingsStore settings;
    ASSERT_TRUE(settings.writeBinary(kUserKey, kUserValue, c.value));
    auto effect = makeEffect(&settings);
    EXPECT_EQ(programName(*effect, 0), c.expectedName) << c.what;
    EXPECT_EQ(effect->getProgram(), 0) << c.what;
  }

  MemorySettingsStore settings;
  ASSERT_TRUE(settings.writeBinary(kUserKey, kUserValue, userBank(fourCharCode("tEst"), 1)));
  auto effect = makeEffect(&settings);
  EXPECT_EQ(programName(*effect, 3), "User 3");
  // User program 0 has Gain 0/10.
  EXPECT_FLOAT_EQ(effect->getParameter(0), 0.0f);  // user program 0 is in force
  effect->setProgram(2);
  EXPECT_FLOAT_EQ(effect->getParameter(0), 0.2f);
  // User banks carry Steps in stored form: 3 reads back as 3/5.
  EXPECT_FLOAT_EQ(effect->getParameter(1), 3.0f / 5.0f);
}

// A parameter bank holds two programs for four slots. Its values go in as host values, so program
// 0's Steps 0.2 stores trunc(1.04) = 1 and program 1's Steps 0.4 stores 2.
TEST(EffectFrame, UserBankOfParameterListsIsSetProgramByProgram) {
  std::vector<std::vector<float>> values = {{0.9f, 0.2f, 0.1f}, {0.8f, 0.4f, 0.2f}};
  std::vector<vemo::fx::ProgramValues> programs;
  for (size_t p = 0; p < values.size(); ++p) {
    programs.push_back({"Param " + std::to_string(p), values[p]});
  }
  vemo::fx::Identity identity;
  identity.fxId = fourCharCode("tEst");
  MemorySettingsStore settings;
  ASSERT_TRUE(
      settings.writeBinary(kUserKey, kUserValue, vemo::fx::buildParamBank(identity, programs)));
  auto effect = makeEffect(&settings);
  EXPECT_EQ(programName(*effect, 0), "Param 0");
  EXPECT_EQ(programName(*effect, 1), "Param 1");
  EXPECT_EQ(programName(*effect, 2), "Third");  // beyond the bank's programs: untouched
  EXPECT_FLOAT_EQ(effect->getParameter(0), 0.9f);
  // Step indexes in a parameter bank are host values: 0.4 stores trunc(0.4 * 5.2) = 2.
  effect->setProgram(1);
  EXPECT_FLOAT_EQ(effect->getParameter(1), 2.0f / 5.0f);
}

// A program chunk is three floats, 12 bytes in parameter order, so Steps sits at byte 4. Any other
// size is refused with 0 and changes nothing. The 16-byte buffer leaves room to read even when the
// size is 13.
TEST(EffectFrame, ProgramChunkRoundTripsAndWrongSizesChangeNothing) {
  auto effect = makeEffect();
  effect->setParameter(0, 0.3f);
  effect->setParameter(1, 0.6f);  // stores trunc(0.6 * 5.2) = 3
  effect->setParameter(2, 0.9f);
  const std::vector<uint8_t> chunk = chunkOf(*effect, true);
  ASSERT_EQ(chunk.size(), 12u);
  float steps;
  std::memcpy(&steps, chunk.data() + 4, 4);
  EXPECT_FLOAT_EQ(steps, 3.0f);  // a step index travels in stored form

  auto other = makeEffect();
  ASSERT_EQ(other->setChunk(const_cast<uint8_t*>(chunk.data()), 12, true), 1);
  EXPECT_FLOAT_EQ(other->getParameter(0), 0.3f);
  EXPECT_FLOAT_EQ(other->getParameter(1), 3.0f / 5.0f);
  EXPECT_FLOAT_EQ(other->getParameter(2), 0.9f);

  auto untouched = makeEffect();
  for (int32_t size : {11, 13, 0}) {
    std::vector<uint8_t> bytes(16, 0);
    EXPECT_EQ(untouched->setChunk(bytes.data(), size, true), 0) << size;
  }
  EXPECT_FLOAT_EQ(untouched->getParameter(0), 0.5f);
}

// A bank chunk lays out each program's 24-byte name before its values, so program 1's name starts
// at byte 36. Taking a bank changes the stored programs only; the live values change at the next
// setProgram. A chunk one byte short is refused and the names stay as they were.
TEST(EffectFrame, BankChunkPutsNamesFirstAndWaitsForSetProgram) {
  auto effect = makeEffect();
  const std::vector<uint8_t> bank = chunkOf(*effect, false);
  ASSERT_EQ(bank.size(), 4u * (24 + 12));
  EXPECT_STREQ(reinterpret_cast<const char*>(bank.data() + 36), "Second");

  std::vector<uint8_t> replacement = bankChunk("Bank ");
  effect->setParameter(0, 0.7f);
  ASSERT_EQ(effect->setChunk(replacement.data(), static_cast<int32_t>(replacement.size()), false),
            1);
  EXPECT_EQ(programName(*effect, 1), "Bank 1");
  EXPECT_FLOAT_EQ(effect->getParameter(0), 0.7f);  // live values wait for setProgram
  effect->setProgram(0);
  EXPECT_FLOAT_EQ(effect->getParameter(0), 0.0f);

  replacement.pop_back();
  EXPECT_EQ(effect->setChunk(replacement.data(), static_cast<int32_t>(replacement.size()), false),
            0);
  EXPECT_EQ(programName(*effect, 1), "Bank 1");
}

// Finite values are clamped to 0..1. Steps 3.0 clamps to 1, stores trunc(5.2) = 5 and answers 1.
// NaN and infinity give the default: Mix was 0.25 in program 0, yet it reads 0.5 after INFINITY.
// An index past the parameters is ignored and reads 0.
TEST(EffectFrame, ValuesThatCannotBeUsedAreKeptInRange) {
  auto effect = makeEffect();
  const float nan = std::nanf("");
  const struct {
    int index;
    float value;
    float expected;  // getParameter afterwards
  } cases[] = {
      {0, nan, 0.5f}, {0, 7.0f, 1.0f}, {0, -1.0f, 0.0f}, {1, 3.0f, 1.0f}, {2, INFINITY, 0.5f}};
  for (const auto& c : cases) {
    effect->setParameter(c.index, c.value);
    EXPECT_FLOAT_EQ(effect->getParameter(c.index), c.expected) << c.index << " " << c.value;
  }
  effect->setParameter(99, 0.5f);  // ignored
  EXPECT_FLOAT_EQ(effect->getParameter(99), 0.0f);
}

// Names keep 23 characters plus the terminator. Index 4 is past the four programs, so program 2
// stays current.
TEST(EffectFrame, ProgramNamesAreCutAt23Characters) {
  auto effect = makeEffect();
  effect->setProgram(2);
  effect->setProgramName("A program name far longer than allowed");
  char name[kTextBufferSize];
  effect->getProgramName(name);
  EXPECT_STREQ(name, "A program name far long");
  effect->setProgram(4);  // out of range: ignored
  EXPECT_EQ(effect->getProgram(), 2);
}

// Runs frames of a constant 1.0 input; answers the left output.
std::vector<float> render(TestEffect& effect, int frames) {
  // The input is 1.0 on both sides, so the left output equals 2 × the live Gain.
  std::vector<float> inL(frames, 1.0f), inR(frames, 1.0f), outL(frames), outR(frames);
  float* inputs[] = {inL.data(), inR.data()};
  float* outputs[] = {outL.data(), outR.data()};
  effect.processReplacing(inputs, outputs, frames);
  return outL;
}

// Builds a short MIDI message (status and one data byte) with the given deltaFrames.
VstMidiEvent midiEvent(int32_t delta, uint8_t status, uint8_t data1) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = delta;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  return event;
}

// The VstEvents header and its pointer array share one byte block, sized for the header plus one
// pointer per event. The pointers point into events, so the list must not be copied or resized
// while the frame uses it.
struct EventList {
  explicit EventList(std::vector<VstMidiEvent> list) : events(std::move(list)) {
    block.resize(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
    auto* header = reinterpret_cast<VstEvents*>(block.data());
    header->numEvents = static_cast<int32_t>(events.size());
    for (size_t i = 0; i < events.size(); ++i)
      header->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
  }
  VstEvents* get() { return reinterpret_cast<VstEvents*>(block.data()); }
  std::vector<VstMidiEvent> events;
  std::vector<uint8_t> block;
};

// Answers the first sample within 1e-6 of the gain, or −1.
int firstSampleAtGain(const std::vector<float>& out, float gain) {
  for (size_t i = 0; i < out.size(); ++i) {
    if (std::fabs(out[i] - gain) < 1e-6f) return static_cast<int>(i);
  }
  return -1;
}

// Case 1: delta 10 → sample 0 + 10 − 1 = 9, with Gain 0.25 → 0.5. Case 2: status 0xC3 (channel 4)
// still switches, with Gain 1.0 → 2.0. Case 3: the program change is the second event (k = 1) with
// d = 5 → 5, with Gain 0.125 → 0.25. Before a change, program 0 gives 1.0.
TEST(EffectFrameMidi, ProgramChangeTakesEffectAtItsSample) {
  // The k-th event of a block with deltaFrames d takes effect at sample k + max(d, 1) - 1.
  const struct {
    std::vector<VstMidiEvent> events;
    int expectedSample;
    float expectedGain;
  } cases[] = {
      {{midiEvent(10, 0xC0, 1)}, 9, 0.5f},                          // program "Second", gain 0.25
      {{midiEvent(0, 0xC3, 2)}, 0, 2.0f},                           // "Third", any channel
      {{midiEvent(5, 0x90, 60), midiEvent(5, 0xC0, 3)}, 5, 0.25f},  // second event: 1 + 5 - 1
  };
  for (const auto& c : cases) {
    auto effect = makeEffect();
    EventList list(c.events);
    EXPECT_EQ(effect->processEvents(list.get()), 1);
    const std::vector<float> out = render(*effect, 32);
    EXPECT_EQ(firstSampleAtGain(out, c.expectedGain), c.expectedSample);
    if (c.expectedSample > 0) {
      EXPECT_FLOAT_EQ(out[c.expectedSample - 1], 1.0f);
    }
  }
}

// Program 40 is past the four programs; note-on and controller messages are ignored.
TEST(EffectFrameMidi, OutOfRangeProgramsAndOtherMessagesChangeNothing) {
  auto effect = makeEffect();
  EventList list({midiEvent(0, 0xC0, 40), midiEvent(0, 0x90, 5), midiEvent(0, 0xB0, 1)});
  effect->processEvents(list.get());
  const std::vector<float> out = render(*effect, 16);
  for (float sample : out) ASSERT_FLOAT_EQ(sample, 1.0f);
  EXPECT_EQ(effect->getProgram(), 0);
}

// The ring takes 255 events (indexes 0..254). Event 255 and everything after it are dropped, and
// processEvents answers 0. The program that ends up in force is the last change that fitted.
TEST(EffectFrameMidi, AFullRingDropsTheRestAndSaysSo) {
  auto effect = makeEffect();
  std::vector<VstMidiEvent> events(300, midiEvent(0, 0x90, 60));
  events[254] = midiEvent(0, 0xC0, 1);  // the last one that fits
  events[255] = midiEvent(0, 0xC0, 2);  // dropped
  EventList list(events);
  EXPECT_EQ(effect->processEvents(list.get()), 0);
  render(*effect, 300);
  EXPECT_EQ(effect->getProgram(), 1);
}

// One sample of output 1.0 sets the peak at once. Each silent sample multiplies it by 0.9999, so
// 1000 samples leave about 0.905. At 0.00001 the peak no longer decays.
TEST(EffectFrameMeters, PeaksRiseAtOnceAndDecayWhileAboveTheFloor) {
  auto effect = makeEffect();
  render(*effect, 1);
  EXPECT_FLOAT_EQ(effect->peakLeft.value(), 1.0f);

  std::vector<float> silence(1000, 0.0f), outL(1000), outR(1000);
  float* inputs[] = {silence.data(), silence.data()};
  float* outputs[] = {outL.data(), outR.data()};
  effect->processReplacing(inputs, outputs, 1000);
  EXPECT_NEAR(effect->peakLeft.value(), std::pow(0.9999f, 1000.0f), 1e-4f);

  effect->peakLeft.set(0.00001f);
  effect->processReplacing(inputs, outputs, 1000);
  EXPECT_FLOAT_EQ(effect->peakLeft.value(), 0.00001f);  // at the floor it rests
}

// ---- Rendering in runs ------------------------------------------------------
//
// The same signal path written both ways, per sample and as a run kernel:
// the frame must render them alike at every block size, whatever falls
// inside a block (smoothing steps, beforeSample work, MIDI program changes).

// A path whose output shows the skeleton's steps, in the order it takes
// them: the smoothing steps, the beforeSample firings (every 37th sample of
// the stream), the jumps and the live Gain.
class StepShowingPath {
 public:
  explicit StepShowingPath(const EffectContext& context) : context_(context) {}
  void sampleRateChanged() {}
  // A jump puts the live Gain straight into the level and counts as one jump.
  void updateTargets() {
    ++jumps_;
    level_ = context_.live[0];
  }
  void parameterChanged(int) {}
  // Sees the firings so far: a step taken before the firing due at its
  // sample would show.
  void smoothingStep(bool gradual) {
    // A gradual step moves 1% of the way toward the live Gain; otherwise the step lands on it. The
    // added firing term makes a step taken before or after a firing give different levels.
    ++steps_;
    level_ += (gradual ? 0.01f : 1.0f) * (context_.live[0] - level_) +
              0.0001f * static_cast<float>(firings_);
  }
  // Records where this block starts in the stream and finds its first firing.
  void beginBlock(AudioEffectX&, int32_t frames) {
    blockStart_ = streamPosition_;
    streamPosition_ += frames;
    frames_ = frames;
    next_ = firingFrom(0);
  }
  // Acts only at the expected index, so calls at the other samples do nothing.
  void beforeSample(int32_t i) {
    if (i != next_) return;
    ++firings_;
    next_ = firingFrom(i + 1);
  }

  // Left shows the level and the step count; right shows the firings and the jumps. Any difference
  // in order or count changes the output bits.
  StereoLanes output(StereoLanes in) const {
    return StereoLanes{in[0] * level_ + 0.001f * static_cast<float>(steps_),
                       in[1] + 0.01f * static_cast<float>(firings_) + static_cast<float>(jumps_),
                       0.0f, 0.0f};
  }

 protected:
  // Protected so that RunPath can report it through nextBeforeSample.
  int32_t next_ = -1;

 private:
  // The next sample at or after i (in this block) where the stream position
  // is 5 modulo 37, or -1.
  int32_t firingFrom(int32_t i) const {
    for (; i < frames_; ++i) {
      if ((blockStart_ + i) % 37 == 5) return i;
    }
    return -1;
  }

  EffectContext context_;
  int64_t streamPosition_ = 0;
  int64_t blockStart_ = 0;
  int32_t frames_ = 0;
  int steps_ = 0;
  int firings_ = 0;
  int jumps_ = 0;
  float level_ = 0.0f;
};

// The path per sample: the frame calls beforeSample at every sample.
class PerSamplePath : public StepShowingPath {
 public:
  using StepShowingPath::StepShowingPath;
  // Uses the same output as the run kernel, so the two paths can only differ in when the frame
  // takes its steps.
  void process(float inL, float inR, float& outL, float& outR) {
    const StereoLanes out = output(StereoLanes{inL, inR, 0.0f, 0.0f});
    outL = out[0];
    outR = out[1];
  }
};

// The path in runs. The kernel is a copy of the path as the run starts: a
// smoothing step taken ahead must not show in the run's samples.
class RunPath : public StepShowingPath {
 public:
  using StepShowingPath::StepShowingPath;
  // The index of the next firing in this block, or −1 when there is none.
  int32_t nextBeforeSample() const { return next_; }
  // The kernel renders from its own copy of the path, taken when the run starts, so later changes
  // to the path do not reach it.
  struct Kernel {
    StepShowingPath path;
    template <class Sink>
    void render(const float* inL, const float* inR, int32_t begin, int32_t end, Sink& sink) {
      for (int32_t i = begin; i < end; ++i)
        sink(i, path.output(StereoLanes{inL[i], inR[i], 0.0f, 0.0f}));
    }
  };
  // Copies the whole current state, counters and level included.
  Kernel startRun() { return {*this}; }
};

// The two paths differ only in nextBeforeSample and startRun, and only RunPath meets RendersRuns.
static_assert(RendersRuns<RunPath>);
static_assert(!RendersRuns<PerSamplePath>);

template <class Path>
std::vector<float> renderScript(int32_t block) {
  // At block index 3 a smoothed Gain change arrives; at 5, a note and program changes at deltas 30
  // and 45; at 9, a direct setProgram(2). Both meters are recorded after each block, followed by
  // every output sample.
  auto effect = std::make_unique<EffectPlugin<Path>>(fakeHost, kIdentity, nullptr);
  constexpr int32_t kLength = 3000;
  std::vector<float> inL(kLength), inR(kLength), outL(kLength), outR(kLength), result;
  for (int32_t i = 0; i < kLength; ++i) {
    inL[i] = std::sin(0.05f * static_cast<float>(i));
    inR[i] = -0.5f * inL[i];
  }
  for (int32_t start = 0; start < kLength; start += block) {
    const int32_t frames = std::min(block, kLength - start);
    // start / block is the block's index, so the script's events fall in different samples at each
    // block size.
    if (start / block == 3) effect->setParameter(0, 0.8f);  // smoothed
    if (start / block == 5) {
      EventList list({midiEvent(2, 0x90, 60), midiEvent(30, 0xC0, 1), midiEvent(45, 0xC0, 3)});
      effect->processEvents(list.get());
    }
    if (start / block == 9) effect->setProgram(2);
    float* inputs[] = {inL.data() + start, inR.data() + start};
    float* outputs[] = {outL.data() + start, outR.data() + start};
    effect->processReplacing(inputs, outputs, frames);
    result.push_back(effect->peakLeft.value());
    result.push_back(effect->peakRight.value());
  }
  result.insert(result.end(), outL.begin(), outL.end());
  result.insert(result.end(), outR.begin(), outR.end());
  return result;
}

// memcmp compares bit patterns, so even a difference in the last bit counts.
TEST(EffectFrameRuns, RenderLikeThePerSampleLoopAtEveryBlockSize) {
  for (int32_t block : {1, 5, 16, 17, 37, 64, 512, 3000}) {
    const std::vector<float> perSample = renderScript<PerSamplePath>(block);
    const std::vector<float> runs = renderScript<RunPath>(block);
    ASSERT_EQ(perSample.size(), runs.size());
    size_t differing = 0;
    for (size_t i = 0; i < perSample.size(); ++i) {
      differing += std::memcmp(&perSample[i], &runs[i], sizeof(float)) != 0;
    }
    EXPECT_EQ(differing, 0u) << "block size " << block;
  }
}

// Dry stays at 1 up to mix 0.5 and then falls; wet rises to 1 at 0.5. For example, 0.4 gives wet
// 0.7 and 0.6 gives dry 0.7. The level is 1 at 0.5, and 20·log10(32^±0.5) ≈ ±15.05 dB at the ends.
TEST(OutputLaws, CrossfadeAndLevel) {
  const struct {
    float mix, dry, wet;
  } cases[] = {{0.0f, 1.0f, 0.0f}, {0.25f, 1.0f, 0.25f}, {0.4f, 1.0f, 0.7f}, {0.5f, 1.0f, 1.0f},
               {0.6f, 0.7f, 1.0f}, {0.75f, 0.25f, 1.0f}, {1.0f, 0.0f, 1.0f}};
  for (const auto& c : cases) {
    const CrossfadeGains gains = crossfadeTargets(c.mix);
    EXPECT_NEAR(gains.dry, c.dry, 1e-6f) << c.mix;
    EXPECT_NEAR(gains.wet, c.wet, 1e-6f) << c.mix;
  }
  EXPECT_NEAR(outputLevelGain(0.5f), 1.0f, 1e-6f);
  EXPECT_NEAR(20.0f * std::log10(outputLevelGain(0.0f)), -15.05f, 0.01f);
  EXPECT_NEAR(20.0f * std::log10(outputLevelGain(1.0f)), 15.05f, 0.01f);
}

}  // namespace
