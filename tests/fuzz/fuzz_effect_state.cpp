// Arbitrary bytes as an effect's program chunk, bank chunk and user bank.
// The frame must refuse or take them without reading out of bounds, and the
// effect must stay usable afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "effects/frame/effect_plugin.h"
#include "platform/os/memory_settings_store.h"

namespace {

using namespace vemo::effects;

void showValue(float stored, char* text, size_t size) { std::snprintf(text, size, "%.2f", stored); }

const ParameterDescription kParameters[] = {
    {"Gain", 0.5f, showValue},
    {"Steps", 0.0f, showValue, ParameterKind::StepIndex, {5.2f, 5.0f}},
    {"Mix", 0.5f, showValue},
};
const EffectIdentity kIdentity = {"Fuzz",     "VEMO fuzz", 0x66757A7A, 4,
                                  "None.fxb", "-",         true,       kParameters};

struct PassDsp {
  explicit PassDsp(const EffectContext& context) : live(context.live) {}
  void sampleRateChanged() {}
  void updateTargets() {}
  void parameterChanged(int) {}
  void smoothingStep(bool) {}
  void beginBlock(vst::AudioEffectX&, int32_t) {}
  void beforeSample(int32_t) {}
  void process(float inL, float inR, float& outL, float& outR) {
    outL = inL * live[0];
    outR = inR * live[2];
  }
  const LiveValues& live;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);

  // As the user bank in the settings store, read at construction.
  vemo::os::MemorySettingsStore settings;
  settings.writeBinary("software\\VEMO fuzz\\Data", "VEMO fuzz_UserBank", bytes);
  EffectPlugin<PassDsp> effect(nullptr, kIdentity, &settings);

  // As program and bank chunks.
  effect.setChunk(bytes.data(), static_cast<int32_t>(bytes.size()), true);
  effect.setChunk(bytes.data(), static_cast<int32_t>(bytes.size()), false);
  for (int p = 0; p < 4; ++p) {
    effect.setProgram(p);
    char name[vst::kTextBufferSize];
    effect.getProgramName(name);
    if (std::strlen(name) >= kProgramNameSize) __builtin_trap();
  }
  void* chunk = nullptr;
  if (effect.getChunk(&chunk, false) != static_cast<int32_t>(effect.bankChunkSize()))
    __builtin_trap();
  return 0;
}
