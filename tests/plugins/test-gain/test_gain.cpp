// A small stereo gain effect built on our base classes, used only by the
// integration tests to prove the plug-in side and the host side end to end.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/vst/audio_effect_x.h"
#include "platform/vst/plugin_entry.h"

namespace {

using namespace vst;

constexpr int kPrograms = 2;
constexpr int kParams = 1;
constexpr size_t kNameSize = kVstMaxProgNameLen;
// One bank record is a program's name bytes followed by its raw float gain; a bank chunk is
// kPrograms such records back to back.
constexpr size_t kBankRecordSize = kNameSize + sizeof(float);

// Parameter 0 reads and writes the gain of the current program, so a program change also changes
// the gain the host sees.
struct Program {
  char name[kNameSize];
  float gain;  // normalised: output gain is 2 * gain
};

class TestGain : public AudioEffectX {
 public:
  // Two inputs feed four outputs, with 0 and 1 gained and 2 and 3 dry; the stored gains 0.5 and
  // 0.25 give factors of 1.0 and 0.5.
  explicit TestGain(audioMasterCallback host) : AudioEffectX(host, kPrograms, kParams) {
    setNumInputs(2);
    setNumOutputs(4);
    setUniqueID(fourCharCode("VtGn"));
    setEffectVersion(3);
    canProcessReplacing(true);
    programsAreChunks(true);
    copyText(programs_[0].name, "Unity");
    programs_[0].gain = 0.5f;
    copyText(programs_[1].name, "Quiet");
    programs_[1].gain = 0.25f;
  }

  void processReplacing(float** inputs, float** outputs, int32_t frames) override {
    // A program change noted by processEvents is applied before the gain is read, so one block
    // never mixes two programs; resetting to -1 makes it apply only once.
    if (pendingProgram_ >= 0) {
      setProgram(pendingProgram_);
      pendingProgram_ = -1;
    }
    const float gain = 2.0f * programs_[curProgram].gain;
    for (int32_t i = 0; i < frames; ++i) {
      const float left = inputs[0][i];
      const float right = inputs[1][i];
      outputs[0][i] = left * gain;
      outputs[1][i] = right * gain;
      outputs[2][i] = left;  // the dry pair
      outputs[3][i] = right;
    }
  }

  void setParameter(int32_t index, float value) override {
    if (index == 0) programs_[curProgram].gain = value;
  }
  float getParameter(int32_t index) override {
    return index == 0 ? programs_[curProgram].gain : 0.0f;
  }
  void getParameterName(int32_t index, char* text) override {
    if (index == 0) copyText(text, kTextBufferSize, "Gain");
  }
  void getParameterLabel(int32_t index, char* text) override {
    if (index == 0) copyText(text, kTextBufferSize, "dB");
  }
  void getParameterDisplay(int32_t index, char* text) override {
    if (index != 0) return;
    // Shown as decibels of the factor: 0.5 gives 20*log10(1.0) = 0.00 and 0.25 gives about -6.02;
    // a factor of zero or less has no logarithm and reads -inf.
    const float gain = 2.0f * programs_[curProgram].gain;
    if (gain <= 0.0f) {
      copyText(text, kTextBufferSize, "-inf");
    } else {
      std::snprintf(text, kTextBufferSize, "%.2f", 20.0 * std::log10(gain));
    }
  }
  bool canParameterBeAutomated(int32_t index) override { return index == 0; }

  void setProgramName(const char* name) override { copyText(programs_[curProgram].name, name); }
  void getProgramName(char* name) override {
    copyText(name, kTextBufferSize, programs_[curProgram].name);
  }
  // Reads any program's name without changing curProgram; the first argument is unused and
  // out-of-range indices answer false.
  bool getProgramNameIndexed(int32_t, int32_t index, char* text) override {
    if (index < 0 || index >= kPrograms) return false;
    copyText(text, kTextBufferSize, programs_[index].name);
    return true;
  }

  // Program chunk: the gain as a little-endian float. Bank chunk: for each
  // program its 24 name bytes and its gain.
  int32_t getChunk(void** data, bool isPreset) override {
    // A preset holds only the raw bytes of the current program's gain, not its name.
    if (isPreset) {
      std::memcpy(chunk_, &programs_[curProgram].gain, sizeof(float));
      *data = chunk_;
      return sizeof(float);
    }
    for (int p = 0; p < kPrograms; ++p) {
      // Program p starts at byte p * kBankRecordSize, and its gain starts kNameSize bytes later.
      std::memcpy(chunk_ + p * kBankRecordSize, programs_[p].name, kNameSize);
      std::memcpy(chunk_ + p * kBankRecordSize + kNameSize, &programs_[p].gain, sizeof(float));
    }
    *data = chunk_;
    // The data pointer refers to chunk_, which the next getChunk call overwrites.
    return static_cast<int32_t>(kPrograms * kBankRecordSize);
  }

  int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (isPreset) {
      // Each size must match exactly what getChunk writes; any other size answers 0 and changes
      // nothing.
      if (byteSize != static_cast<int32_t>(sizeof(float))) return 0;
      std::memcpy(&programs_[curProgram].gain, bytes, sizeof(float));
      return 1;
    }
    if (byteSize != static_cast<int32_t>(kPrograms * kBankRecordSize)) return 0;
    for (int p = 0; p < kPrograms; ++p) {
      std::memcpy(programs_[p].name, bytes + p * kBankRecordSize, kNameSize);
      // A stored name may fill every byte with no terminator, so the last byte is forced to zero.
      programs_[p].name[kNameSize - 1] = '\0';
      std::memcpy(&programs_[p].gain, bytes + p * kBankRecordSize + kNameSize, sizeof(float));
    }
    return 1;
  }

  void setProgram(int32_t program) override {
    // Out-of-range numbers are ignored, so a program change to 5 keeps the current program.
    if (program >= 0 && program < kPrograms) curProgram = program;
  }

  // A program change is taken at the start of the next block.
  int32_t processEvents(VstEvents* events) override {
    for (int32_t i = 0; i < events->numEvents; ++i) {
      const VstEvent* event = events->events[i];
      if (event == nullptr || event->type != kVstMidiType) continue;
      const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
      // A program change on any channel counts; only the last one in the list is kept, whatever
      // its position in the block.
      if ((static_cast<uint8_t>(midi->midiData[0]) & 0xF0) == 0xC0) {
        // The byte cast keeps the value in 0..255, so it can never read as the -1 that means none
        // pending.
        pendingProgram_ = static_cast<uint8_t>(midi->midiData[1]);
      }
    }
    return 1;
  }

  bool getOutputProperties(int32_t index, VstPinProperties* pin) override {
    // Even pins carry the stereo flag, each starting an L/R pair: Gain L/R on 0 and 1, Dry L/R on
    // 2 and 3.
    if (index < 0 || index >= 4) return false;
    copyText(pin->label, index < 2 ? "Gain" : "Dry");
    copyText(pin->shortLabel, index % 2 == 0 ? "L" : "R");
    pin->flags = kVstPinIsActive | (index % 2 == 0 ? kVstPinIsStereo : 0);
    return true;
  }

  bool getEffectName(char* name) override {
    copyText(name, kTextBufferSize, "Test Gain");
    return true;
  }
  bool getVendorString(char* text) override {
    copyText(text, kTextBufferSize, "VEMO");
    return true;
  }
  bool getProductString(char* text) override {
    copyText(text, kTextBufferSize, "VEMO Test Gain");
    return true;
  }
  int32_t getVendorVersion() override { return 3; }
  int32_t getPlugCategory() override { return kPlugCategEffect; }
  int32_t canDo(const char* text) override {
    if (std::strcmp(text, "receiveVstEvents") == 0 ||
        std::strcmp(text, "receiveVstMidiEvent") == 0) {
      return 1;
    }
    return -1;
  }

 private:
  Program programs_[kPrograms] = {};
  uint8_t chunk_[kPrograms * kBankRecordSize] = {};
  // -1 means no program change is pending.
  int32_t pendingProgram_ = -1;
};

}  // namespace

namespace vst {
AudioEffect* createEffectInstance(audioMasterCallback host, int32_t /*hostVersion*/) {
  return new TestGain(host);
}
}  // namespace vst
