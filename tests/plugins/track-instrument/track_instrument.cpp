// A test instrument for the drum machine's instrument slot: note 36 + t
// sounds on output 2 + t, a cosine at the note's pitch (A4 = 440 Hz) starting
// at its peak, velocity / 127, from the note-on's own sample to the
// note-off's; outputs 0 and 1 stay silent. Controller 123 silences all.
// It records what its host sent, read back through effVendorSpecific:
//   kLogCommand, value n >= 0, ptr = LoggedParameter*: the n-th setParameter
//     call (answers 1, or 0 past the last); value -1: the number of calls.
//   kNotesCommand: the number of note events received.
// Built with the outputs and the vendor string given at compile time
// (TRACK_INSTRUMENT_OUTPUTS, TRACK_INSTRUMENT_VENDOR); never installed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/vst/audio_effect_x.h"
#include "platform/vst/plugin_entry.h"
#include "tests/plugins/block_midi.h"

namespace {

using namespace vst;

constexpr int kOutputs = TRACK_INSTRUMENT_OUTPUTS;
constexpr int kTracks = 16;
constexpr int kMaxEvents = 1024;
constexpr int kMaxLog = 8192;
constexpr double kTwoPi = 6.283185307179586;
constexpr int32_t kLogCommand = fourCharCode("VtLg");
constexpr int32_t kNotesCommand = fourCharCode("VtNt");

struct LoggedParameter {
  int32_t index;
  float value;
};

struct Voice {
  bool sounding = false;
  float level = 0.0f;
  double frequency = 440.0;
  int64_t age = 0;
};

class TrackInstrument : public AudioEffectX {
 public:
  explicit TrackInstrument(audioMasterCallback host) : AudioEffectX(host, 1, 1) {
    setNumInputs(0);
    setNumOutputs(kOutputs);
    setUniqueID(fourCharCode("VtTi"));
    canProcessReplacing(true);
    isSynth(true);
  }

  int32_t processEvents(VstEvents* events) override {
    midi_.take(events);
    return 1;
  }

  void processReplacing(float** /*inputs*/, float** outputs, int32_t frames) override {
    const auto apply = [this](const vemo_test_plugins::MidiNote& event) { applyEvent(event); };
    for (int32_t i = 0; i < frames; ++i) {
      midi_.applyDue(i, frames, apply);
      for (int c = 0; c < kOutputs; ++c) {
        const int t = c - 2;
        float out = 0.0f;
        if (t >= 0 && t < kTracks && voices_[t].sounding) {
          Voice& v = voices_[t];
          out = v.level * static_cast<float>(std::cos(kTwoPi * v.frequency * v.age / sampleRate));
          ++v.age;
        }
        outputs[c][i] = out;
      }
    }
    midi_.finish(apply);
  }

  void setParameter(int32_t index, float value) override {
    if (index == 0) value_ = value;
    if (logged_ < kMaxLog) log_[static_cast<size_t>(logged_++)] = {index, value};
  }
  float getParameter(int32_t index) override { return index == 0 ? value_ : 0.0f; }

  intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float /*opt*/) override {
    if (index == kNotesCommand) return notesReceived_;
    if (index != kLogCommand) return 0;
    if (value < 0) return logged_;
    if (ptr == nullptr || value >= logged_) return 0;
    std::memcpy(ptr, &log_[static_cast<size_t>(value)], sizeof(LoggedParameter));
    return 1;
  }

  bool getEffectName(char* name) override {
    copyText(name, kTextBufferSize, "Track Instrument");
    return true;
  }
  bool getVendorString(char* text) override {
    copyText(text, kTextBufferSize, TRACK_INSTRUMENT_VENDOR);
    return true;
  }
  bool getProductString(char* text) override {
    copyText(text, kTextBufferSize, "Track Instrument");
    return true;
  }
  int32_t getPlugCategory() override { return kPlugCategSynth; }
  int32_t canDo(const char* text) override {
    return std::strcmp(text, "receiveVstEvents") == 0 ||
                   std::strcmp(text, "receiveVstMidiEvent") == 0
               ? 1
               : -1;
  }

 private:
  void applyEvent(const vemo_test_plugins::MidiNote& event) {
    const uint8_t kind = event.status & 0xF0;
    const int t = event.data1 - 36;
    if (kind == 0x80 || kind == 0x90) ++notesReceived_;
    if (kind == 0xB0 && event.data1 == 123) {
      for (Voice& v : voices_) v.sounding = false;
      return;
    }
    if (t < 0 || t >= kTracks) return;
    Voice& v = voices_[t];
    if (kind == 0x90 && event.data2 > 0) {
      v.sounding = true;
      v.level = event.data2 / 127.0f;
      v.frequency = 440.0 * std::pow(2.0, (event.data1 - 69) / 12.0);
      v.age = 0;
    } else if (kind == 0x80 || kind == 0x90) {
      v.sounding = false;
    }
  }

  vemo_test_plugins::BlockMidi<kMaxEvents> midi_;
  std::array<Voice, kTracks> voices_{};
  std::array<LoggedParameter, kMaxLog> log_{};
  int logged_ = 0;
  int notesReceived_ = 0;
  float value_ = 0.5f;
};

}  // namespace

namespace vst {
AudioEffect* createEffectInstance(audioMasterCallback host, int32_t /*hostVersion*/) {
  return new TrackInstrument(host);
}
}  // namespace vst
