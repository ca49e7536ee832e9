// The effects' render output, bit for bit. Each case renders a fixed stereo
// signal through VemoFilter or VemoOverdrive at block sizes 1, 64 and 512,
// with parameter changes between blocks, MIDI program changes that fall due
// mid-block, a program jump from the host, a playing transport for the
// filter's envelope triggers, and a silent stretch where the filter states
// fall to their floor and the meters stop decaying. A hash of every output
// sample, of both peak followers after every block and of the filter's
// trigger light is compared with the value recorded from the reference
// per-sample render loop: any change of the arithmetic of the signal path
// (including a reordered sum) shows here.
//
// The recorded hashes hold for this toolchain's float arithmetic and C
// library (x86-64, SSE, glibc's powf/expf/exp2f); elsewhere the test skips
// (the Windows C library's maths moves some samples by up to 7e-7: there the
// Windows stage compares whole renders with the Linux ones within a stated
// tolerance instead, see scripts/test-windows.sh).
// With VEMO_GOLDEN_DUMP=<folder> every rendering is also written there as raw
// floats (left, right interleaved), so two builds can be compared sample by
// sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/filter/filter_dsp.h"
#include "effects/filter/filter_identity.h"
#include "effects/filter/filter_parameters.h"
#include "effects/frame/effect_plugin.h"
#include "effects/overdrive/overdrive_dsp.h"
#include "effects/overdrive/overdrive_identity.h"
#include "effects/overdrive/overdrive_parameters.h"

namespace {

using namespace vemo::effects;
using vst::VstEvent;
using vst::VstEvents;
using vst::VstMidiEvent;

constexpr int32_t kLength = 8192;
constexpr int32_t kSilenceFrom = 6144;
constexpr double kRate = 44100.0;
constexpr double kTempo =
    600.0;  // a sixteenth every 1102.5 samples: several triggers in the signal

// ---- The host: a playing transport that follows the rendered blocks ----------

vst::VstTimeInfo gTime{};

intptr_t transportHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == vst::audioMasterVersion) return 2400;
  if (opcode == vst::audioMasterGetTime) return reinterpret_cast<intptr_t>(&gTime);
  return 0;
}

void startTransport() {
  gTime = {};
  gTime.sampleRate = kRate;
  gTime.tempo = kTempo;
  gTime.timeSigNumerator = 4;
  gTime.timeSigDenominator = 4;
  gTime.flags = vst::kVstTransportPlaying | vst::kVstTempoValid | vst::kVstPpqPosValid;
}

// ---- The signal --------------------------------------------------------------

// Decaying noise bursts over a low sine, different on each side and loud
// enough (up to about 1.6) to reach beyond the shaper's knee at no drive,
// then silence.
struct TestSignal {
  std::vector<float> left = std::vector<float>(kLength);
  std::vector<float> right = std::vector<float>(kLength);

  TestSignal() {
    uint32_t seed = 2024;
    for (int32_t i = 0; i < kSilenceFrom; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const float noise = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
      const float burst = std::exp(-static_cast<float>(i % 1500) / 300.0f);
      const float sine = 0.4f * std::sin(0.0123f * static_cast<float>(i));
      left[i] = 1.2f * noise * burst + sine;
      right[i] = 0.7f * noise * burst - 0.5f * sine;
    }
  }
};

const TestSignal& signal() {
  static const TestSignal s;
  return s;
}

// ---- MIDI --------------------------------------------------------------------

VstMidiEvent midiEvent(int32_t delta, uint8_t status, uint8_t data1) {
  VstMidiEvent event{};
  event.type = vst::kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = delta;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = 100;
  return event;
}

// A note-on (dropped when due) and a program change to program 1 that falls
// due 200 samples into the block after both have left the ring (sample 200,
// whatever the block size).
void queueProgramChange(VemoEffect& effect) {
  VstMidiEvent events[2] = {midiEvent(3, 0x90, 60), midiEvent(200, 0xC0, 1)};
  alignas(VstEvents) unsigned char storage[sizeof(VstEvents)] = {};
  auto* list = reinterpret_cast<VstEvents*>(storage);
  list->numEvents = 2;
  list->events[0] = reinterpret_cast<VstEvent*>(&events[0]);
  list->events[1] = reinterpret_cast<VstEvent*>(&events[1]);
  ASSERT_EQ(effect.processEvents(list), 1);
}

// ---- The script of a rendering -----------------------------------------------

struct Setting {
  int index;
  float value;  // as the host sends it
};
using Settings = std::vector<Setting>;

struct GoldenCase {
  const char* name;
  Settings programA;       // program 0, in force at the start and again at kBackToA
  Settings programB;       // program 1, selected by MIDI at kMidiBlock + 200
  Settings firstChanges;   // host parameter changes at kFirstChanges (smoothed)
  Settings secondChanges;  // at kSecondChanges, after the jump back to program 0
  uint64_t expected[3];    // hash at block sizes 1, 64, 512
};

// Every event sits on a multiple of 512, so all block sizes see it at the
// same sample (MIDI counts from its block's start).
constexpr int32_t kFirstChanges = 1024;
constexpr int32_t kMidiBlock = 2048;
constexpr int32_t kBackToA = 3584;
constexpr int32_t kSecondChanges = 4608;
constexpr int32_t kQuietMeters = 6144;
constexpr int32_t kBlockSizes[3] = {1, 64, 512};

class Hash {
 public:
  void add(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    add(bits);
  }
  void add(uint32_t word) {
    for (int byte = 0; byte < 4; ++byte) {
      value_ ^= (word >> (8 * byte)) & 0xFFu;
      value_ *= 0x100000001b3ull;  // FNV-1a, 64 bits
    }
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ull;
};

void applySettings(VemoEffect& effect, const Settings& settings) {
  for (const Setting& s : settings) effect.setParameter(s.index, s.value);
}

// Programs 0 and 1 from the case, program 0 in force.
void setUp(VemoEffect& effect, const GoldenCase& c) {
  effect.setProgram(1);
  applySettings(effect, c.programB);
  effect.setProgram(0);
  applySettings(effect, c.programA);
  effect.setProgram(0);
}

void dump(const std::string& name, const std::vector<float>& interleaved) {
  const char* folder = std::getenv("VEMO_GOLDEN_DUMP");
  if (folder == nullptr) return;
  std::string file = std::string(folder) + "/" + name + ".f32";
  for (size_t i = std::strlen(folder) + 1; i < file.size(); ++i) {
    if (file[i] == ' ' || file[i] == '/' || file[i] == '(' || file[i] == ')') file[i] = '_';
  }
  if (FILE* out = std::fopen(file.c_str(), "wb")) {
    std::fwrite(interleaved.data(), sizeof(float), interleaved.size(), out);
    std::fclose(out);
  }
}

template <class Dsp, class Inspect>
uint64_t render(const EffectIdentity& identity, const GoldenCase& c, int32_t block,
                Inspect inspect) {
  startTransport();
  EffectPlugin<Dsp> effect(transportHost, identity, nullptr);
  effect.setSampleRate(static_cast<float>(kRate));
  setUp(effect, c);

  const TestSignal& in = signal();
  std::vector<float> outL(kLength), outR(kLength);
  Hash hash;
  for (int32_t start = 0; start < kLength; start += block) {
    if (start == kFirstChanges) applySettings(effect, c.firstChanges);
    if (start == kMidiBlock) queueProgramChange(effect);
    if (start == kBackToA) effect.setProgram(0);
    if (start == kSecondChanges) applySettings(effect, c.secondChanges);
    if (start == kQuietMeters) {  // just above the level where the meters stop decaying
      effect.peakLeft.set(0.0000102f);
      effect.peakRight.set(0.0000101f);
    }
    gTime.samplePos = start;
    float* inputs[2] = {const_cast<float*>(in.left.data()) + start,
                        const_cast<float*>(in.right.data()) + start};
    float* outputs[2] = {outL.data() + start, outR.data() + start};
    effect.processReplacing(inputs, outputs, block);
    hash.add(effect.peakLeft.value());
    hash.add(effect.peakRight.value());
    inspect(effect, hash);
  }
  std::vector<float> interleaved;
  interleaved.reserve(2 * kLength);
  for (int32_t i = 0; i < kLength; ++i) {
    hash.add(outL[i]);
    hash.add(outR[i]);
    interleaved.push_back(outL[i]);
    interleaved.push_back(outR[i]);
  }
  dump(std::string(identity.effectName) + " " + c.name + " " + std::to_string(block), interleaved);
  return hash.value();
}

bool recordedForThisPlatform() {
#if defined(__x86_64__) && defined(__GLIBC__)
  return true;
#else
  return false;
#endif
}

template <class Dsp, class Inspect>
void checkCases(const EffectIdentity& identity, const std::vector<GoldenCase>& cases,
                Inspect inspect) {
  for (const GoldenCase& c : cases) {
    for (int b = 0; b < 3; ++b) {
      const uint64_t actual = render<Dsp>(identity, c, kBlockSizes[b], inspect);
      EXPECT_EQ(actual, c.expected[b])
          << c.name << " at block size " << kBlockSizes[b] << ": 0x" << std::hex << actual << "ull";
    }
  }
}

// ---- VemoFilter --------------------------------------------------------------

namespace f = vemo::effects::filter;

// The factory program "Random": S/H LFO synced to the triggers (a fresh
// random value at each), envelope on every second sixteenth.
const Settings kRandom = {{f::kFilterType, 0.5f}, {f::kFilterFrequency, 0.3668f},
                          {f::kFilterQ, 0.6485f}, {f::kLfoFrequency, 1.0f},
                          {f::kLfoQ, 0.0f},       {f::kEnvAttack, 0.2474f},
                          {f::kEnvRelease, 0.0f}, {f::kEnvDepth, 0.5f},
                          {f::kEnvStep, 0.2f},    {f::kLfoWave, 1.0f},
                          {f::kLfoRate, 0.6491f}, {f::kLfoDepth, 0.63f},
                          {f::kLfoSync, 1.0f},    {f::kMix, 0.5f},
                          {f::kLevel, 0.5f},      {f::kLfoLevel, 0.0f}};
// "Wah Wah": sine LFO on the cutoff, envelope on every sixteenth.
const Settings kWahWah = {{f::kFilterType, 0.5f},    {f::kFilterFrequency, 0.4269f},
                          {f::kFilterQ, 0.6741f},    {f::kLfoFrequency, 1.0f},
                          {f::kLfoQ, 0.0f},          {f::kEnvAttack, 0.2831f},
                          {f::kEnvRelease, 0.2328f}, {f::kEnvDepth, 0.4424f},
                          {f::kEnvStep, 0.0f},       {f::kLfoWave, 0.0f},
                          {f::kLfoRate, 0.1854f},    {f::kLfoDepth, 0.4885f},
                          {f::kLfoSync, 0.0f},       {f::kMix, 1.0f},
                          {f::kLevel, 0.4063f},      {f::kLfoLevel, 0.0f}};
// "Tremolo": the LFO on the output level.
const Settings kTremolo = {{f::kFilterType, 0.0f}, {f::kFilterFrequency, 0.5f},
                           {f::kFilterQ, 0.5f},    {f::kLfoFrequency, 0.0f},
                           {f::kLfoQ, 0.0f},       {f::kEnvAttack, 0.0f},
                           {f::kEnvRelease, 0.0f}, {f::kEnvDepth, 0.5f},
                           {f::kEnvStep, 0.0f},    {f::kLfoWave, 0.0f},
                           {f::kLfoRate, 0.7745f}, {f::kLfoDepth, 0.8146f},
                           {f::kLfoSync, 0.0f},    {f::kMix, 1.0f},
                           {f::kLevel, 0.6188f},   {f::kLfoLevel, 1.0f}};
// "Synth": a fast envelope sweep on every fourth sixteenth, high resonance.
const Settings kSynth = {{f::kFilterType, 0.0f},    {f::kFilterFrequency, 0.2979f},
                         {f::kFilterQ, 0.567f},     {f::kLfoFrequency, 0.0f},
                         {f::kLfoQ, 0.0f},          {f::kEnvAttack, 0.0f},
                         {f::kEnvRelease, 0.4398f}, {f::kEnvDepth, 0.6952f},
                         {f::kEnvStep, 0.4f},       {f::kLfoWave, 0.0f},
                         {f::kLfoRate, 0.9992f},    {f::kLfoDepth, 0.000468f},
                         {f::kLfoSync, 0.0f},       {f::kMix, 1.0f},
                         {f::kLevel, 0.5f},         {f::kLfoLevel, 0.0f}};
// Free-running S/H on the cutoff and the Q, band-pass, a downward envelope.
const Settings kFreeSampleAndHold = {{f::kFilterType, 0.5f}, {f::kFilterFrequency, 0.55f},
                                     {f::kFilterQ, 0.8f},    {f::kLfoFrequency, 1.0f},
                                     {f::kLfoQ, 1.0f},       {f::kEnvAttack, 0.1f},
                                     {f::kEnvRelease, 0.3f}, {f::kEnvDepth, 0.2f},
                                     {f::kEnvStep, 0.0f},    {f::kLfoWave, 1.0f},
                                     {f::kLfoRate, 0.95f},   {f::kLfoDepth, 0.9f},
                                     {f::kLfoSync, 0.0f},    {f::kMix, 0.8f},
                                     {f::kLevel, 0.45f},     {f::kLfoLevel, 0.0f}};
// Saw LFOs on a high-pass with the tremolo on, synced to the triggers.
const Settings kSawHighPass = {{f::kFilterType, 1.0f}, {f::kFilterFrequency, 0.3677f},
                               {f::kFilterQ, 0.6131f}, {f::kLfoFrequency, 1.0f},
                               {f::kLfoQ, 0.0f},       {f::kEnvAttack, 0.0f},
                               {f::kEnvRelease, 0.0f}, {f::kEnvDepth, 0.9f},
                               {f::kEnvStep, 0.2f},    {f::kLfoWave, 0.5f},
                               {f::kLfoRate, 0.8f},    {f::kLfoDepth, 0.733f},
                               {f::kLfoSync, 1.0f},    {f::kMix, 0.3f},
                               {f::kLevel, 0.2584f},   {f::kLfoLevel, 1.0f}};

const std::vector<GoldenCase>& filterCases() {
  static const std::vector<GoldenCase> cases = {
      {"random to wah",
       kRandom,
       kWahWah,
       {{f::kFilterFrequency, 0.7f}, {f::kMix, 0.9f}, {f::kLevel, 0.7f}},
       {{f::kFilterType, 1.0f}, {f::kLfoWave, 0.75f}, {f::kLfoSync, 0.0f}},
       {0x5b5f1a2c0340468dull, 0x65d6ab6f5a8912c4ull, 0x849ba5a53c52666bull}},
      {"tremolo to synth",
       kTremolo,
       kSynth,
       {{f::kLfoRate, 0.3f}, {f::kLfoDepth, 0.5f}, {f::kFilterQ, 0.9f}},
       {{f::kEnvStep, 1.0f}, {f::kEnvDepth, 0.0f}, {f::kLfoLevel, 0.0f}, {f::kLfoFrequency, 1.0f}},
       {0x2f6c2371fb972648ull, 0x8bc6abc9cedc2900ull, 0xa79f63a9843d78e8ull}},
      {"free S/H to saw high-pass",
       kFreeSampleAndHold,
       kSawHighPass,
       {{f::kEnvAttack, 0.5f}, {f::kLfoQ, 0.0f}, {f::kMix, 0.1f}},
       {{f::kFilterType, 0.0f},
        {f::kFilterFrequency, 0.95f},
        {f::kFilterQ, 1.0f},
        {f::kLfoWave, 0.25f}},
       {0xfd6168bedc23e07aull, 0x597dfd4f4ba30a5cull, 0xafdea3e540b4193bull}},
  };
  return cases;
}

// A skip in the test body itself: GTEST_SKIP in a helper would only leave the helper.
#define SKIP_UNLESS_RECORDED_FOR_THIS_PLATFORM() \
  if (!recordedForThisPlatform()) GTEST_SKIP() << "hashes recorded for x86-64 with glibc"

TEST(RenderGolden, VemoFilterIsBitIdentical) {
  SKIP_UNLESS_RECORDED_FOR_THIS_PLATFORM();
  uint32_t mostTriggers = 0;
  checkCases<FilterDsp>(kFilterIdentity, filterCases(),
                        [&](EffectPlugin<FilterDsp>& effect, Hash& hash) {
                          hash.add(static_cast<uint32_t>(effect.dsp().triggerLightCountdown()));
                          mostTriggers = std::max(mostTriggers, effect.dsp().triggersFired());
                        });
  EXPECT_GE(mostTriggers, 7u) << "the transport should re-trigger the envelope";
}

// ---- VemoOverdrive -----------------------------------------------------------

namespace o = vemo::effects::overdrive;

const std::vector<GoldenCase>& overdriveCases() {
  static const std::vector<GoldenCase> cases = {
      {"default to hard band-pass",
       {},
       {{o::kOverDrive, 1.0f},
        {o::kFilterType, 0.5f},
        {o::kFilterFrequency, 0.6f},
        {o::kFilterQ, 0.9f},
        {o::kMix, 0.3f},
        {o::kLevel, 0.7f}},
       {{o::kOverDrive, 0.9f}, {o::kFilterFrequency, 0.5f}, {o::kMix, 0.6f}},
       {{o::kOverDrive, 0.0f}, {o::kFilterType, 1.0f}, {o::kLevel, 0.2f}},
       {0xb7cf89f25de3c821ull, 0xf8298adb87136330ull, 0xe7d1ac9bb5a7cd6ull}},
      {"light high-pass to resonant low-pass",
       {{o::kOverDrive, 0.2f},
        {o::kFilterType, 1.0f},
        {o::kFilterFrequency, 0.3f},
        {o::kFilterQ, 0.2f},
        {o::kMix, 0.6f},
        {o::kLevel, 0.4f}},
       {{o::kOverDrive, 0.6f},
        {o::kFilterType, 0.0f},
        {o::kFilterFrequency, 0.45f},
        {o::kFilterQ, 1.0f},
        {o::kMix, 1.0f},
        {o::kLevel, 0.5f}},
       {{o::kFilterQ, 0.7f}, {o::kLevel, 0.9f}},
       {{o::kOverDrive, 0.75f}, {o::kMix, 0.0f}, {o::kFilterFrequency, 0.9f}},
       {0x407a0b48a7244733ull, 0x56d51858485b0d4aull, 0xedf3a53df03bba3eull}},
  };
  return cases;
}

TEST(RenderGolden, VemoOverdriveIsBitIdentical) {
  SKIP_UNLESS_RECORDED_FOR_THIS_PLATFORM();
  checkCases<OverdriveDsp>(kOverdriveIdentity, overdriveCases(),
                           [](EffectPlugin<OverdriveDsp>&, Hash&) {});
}

}  // namespace
