// A stereo gain effect without chunks (3 programs of 2 parameters) that
// reports what its host tells it, read back through getParameter beyond its
// parameters:
//   100 longest block it was given     101 block size it was told
//   102 tempo of the last time info    103 host's answer to GetSampleRate
//   104 host's answer to GetBlockSize  105 blocks processed while its
//       current program was not the one restored last (program stepping heard)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/vst/audio_effect_x.h"
#include "platform/vst/plugin_entry.h"

namespace {

using namespace vst;

constexpr int kPrograms = 3;
constexpr int kParams = 2;

struct Program {
  char name[kVstMaxProgNameLen];
  float values[kParams];
};

class SlotProbe : public AudioEffectX {
 public:
  explicit SlotProbe(audioMasterCallback host) : AudioEffectX(host, kPrograms, kParams) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(fourCharCode("VtPb"));
    canProcessReplacing(true);
    for (int p = 0; p < kPrograms; ++p) {
      std::snprintf(programs_[p].name, sizeof(programs_[p].name), "Probe %d", p);
      programs_[p].values[0] = 0.5f;
      programs_[p].values[1] = 0.1f * static_cast<float>(p);
    }
  }

  void processReplacing(float** inputs, float** outputs, int32_t frames) override {
    longest_ = std::max(longest_, frames);
    const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
    tempo_ = time != nullptr ? static_cast<float>(time->tempo) : -1.0f;
    // A host selects programs from its user-interface thread while this
    // runs: the render reads its own copy of the program number.
    const int32_t program = playing_.load();
    if (home_.load() >= 0 && program != home_.load()) steppedBlocks_.fetch_add(1);
    const float gain = 2.0f * programs_[program].values[0];
    for (int32_t i = 0; i < frames; ++i) {
      outputs[0][i] = inputs[0][i] * gain;
      outputs[1][i] = inputs[1][i] * gain;
    }
  }

  void resume() override {
    hostRate_ = static_cast<float>(callHost(audioMasterGetSampleRate));
    hostBlock_ = static_cast<float>(callHost(audioMasterGetBlockSize));
  }

  void setParameter(int32_t index, float value) override {
    if (index >= 0 && index < kParams) programs_[curProgram].values[index] = value;
  }
  float getParameter(int32_t index) override {
    if (index >= 0 && index < kParams) return programs_[curProgram].values[index];
    switch (index) {
      case 100:
        return static_cast<float>(longest_);
      case 101:
        return static_cast<float>(blockSize);
      case 102:
        return tempo_;
      case 103:
        return hostRate_;
      case 104:
        return hostBlock_;
      case 105:
        return static_cast<float>(steppedBlocks_.load());
      default:
        return 0.0f;
    }
  }
  void getParameterName(int32_t index, char* text) override {
    if (index >= 0 && index < kParams) std::snprintf(text, 8, "P%d", index);
  }

  void setProgram(int32_t program) override {
    if (program >= 0 && program < kPrograms) {
      curProgram = program;
      playing_.store(program);
    }
  }
  void setProgramName(const char* name) override {
    std::snprintf(programs_[curProgram].name, sizeof(programs_[curProgram].name), "%s", name);
  }
  void getProgramName(char* name) override { std::strcpy(name, programs_[curProgram].name); }
  bool getProgramNameIndexed(int32_t, int32_t index, char* text) override {
    if (index < 0 || index >= kPrograms) return false;
    std::strcpy(text, programs_[index].name);
    return true;
  }
  // The program listeners should hear (vendor call 'home', value = program);
  // blocks processed under another count as program stepping heard.
  intptr_t vendorSpecific(int32_t index, intptr_t value, void*, float) override {
    if (index != fourCharCode("home")) return 0;
    home_.store(static_cast<int32_t>(value));
    return 1;
  }

  bool getEffectName(char* name) override {
    std::strcpy(name, "Slot Probe");
    return true;
  }
  bool getProductString(char* text) override {
    std::strcpy(text, "Slot Probe");
    return true;
  }
  int32_t getPlugCategory() override { return kPlugCategEffect; }

 private:
  Program programs_[kPrograms] = {};
  int32_t longest_ = 0;
  float tempo_ = 0.0f;
  float hostRate_ = 0.0f;
  float hostBlock_ = 0.0f;
  std::atomic<int32_t> home_{-1};    // none yet: nothing counted
  std::atomic<int32_t> playing_{0};  // curProgram as the render reads it
  std::atomic<int32_t> steppedBlocks_{0};
};

}  // namespace

namespace vst {
AudioEffect* createEffectInstance(audioMasterCallback host, int32_t /*hostVersion*/) {
  return new SlotProbe(host);
}
}  // namespace vst
