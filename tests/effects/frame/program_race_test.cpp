// A host thread moving parameters while program changes arrive by MIDI on
// the render thread: the program records and the current program are
// changed by one side at a time, so once both stop, the live values are the
// current program's record, and every record holds only values meant for it.
// Built on its own (effect_frame_race_tests) so that the ThreadSanitizer
// build runs just this.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "effects/frame/effect_plugin.h"

namespace {

using namespace vemo::effects;
using namespace vst;

void showValue(float, char* text, size_t size) {
  if (size > 0) text[0] = '\0';
}

constexpr int kParameterCount = 4;
constexpr int kPrograms = 8;
const ParameterDescription kParameters[kParameterCount] = {
    {"A", 0.0f, showValue}, {"B", 0.0f, showValue}, {"C", 0.0f, showValue}, {"D", 0.0f, showValue}};
const EffectIdentity kIdentity = {"Race (1.0)", "VEMO race", 0x52616365, kPrograms,
                                  "None.fxb",   "-",         true,       kParameters};

class PassDsp {
 public:
  explicit PassDsp(const EffectContext&) {}
  void sampleRateChanged() {}
  void updateTargets() {}
  void parameterChanged(int) {}
  void smoothingStep(bool) {}
  void beginBlock(AudioEffectX&, int32_t) {}
  void beforeSample(int32_t) {}
  void process(float inL, float inR, float& outL, float& outR) {
    outL = inL;
    outR = inR;
  }
};

intptr_t fakeHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

TEST(ProgramRace, HostParameterMovesAndMidiProgramChangesNeverMixPrograms) {
  EffectPlugin<PassDsp> effect(fakeHost, kIdentity, nullptr);
  // Program p starts with every value at p / 100: a value v with
  // trunc(v * 100) == p was meant for program p.
  for (int p = 0; p < kPrograms; ++p) {
    effect.setProgram(p);
    for (int i = 0; i < kParameterCount; ++i)
      effect.setParameter(i, static_cast<float>(p) / 100.0f + 0.001f);
  }
  effect.setProgram(0);

  std::vector<float> in(64, 0.1f), outL(64), outR(64);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {outL.data(), outR.data()};
  for (int round = 0; round < 40; ++round) {
    std::atomic<bool> stop{false};
    std::thread render([&] {
      uint8_t next = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        VstMidiEvent change{};
        change.type = kVstMidiType;
        change.byteSize = sizeof(VstMidiEvent);
        change.midiData[0] = static_cast<char>(0xC0);
        change.midiData[1] = static_cast<char>(next++ % 4);  // programs 0..3 only
        VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&change);
        effect.processEvents(&events);
        effect.processReplacing(inputs, outputs, 64);
      }
    });
    // The host moves knobs with values meant for the program it last saw.
    for (int move = 0; move < 2000; ++move) {
      const int seen = effect.getProgram();
      effect.setParameter(move % kParameterCount, static_cast<float>(seen) / 100.0f + 0.002f);
    }
    stop = true;
    render.join();
    effect.processReplacing(inputs, outputs, 64);  // a deferred change lands

    const int current = effect.getProgram();
    ASSERT_GE(current, 0);
    ASSERT_LT(current, 4);
    for (int i = 0; i < kParameterCount; ++i) {
      ASSERT_EQ(effect.getParameter(i), effect.program(current).values[i])
          << "round " << round << " parameter " << i;
    }
  }
  // Programs never selected by MIDI kept their own values.
  for (int p = 4; p < kPrograms; ++p) {
    for (int i = 0; i < kParameterCount; ++i) {
      EXPECT_EQ(static_cast<int>(effect.program(p).values[i] * 100.0f), p) << p << " " << i;
    }
  }
}

}  // namespace
