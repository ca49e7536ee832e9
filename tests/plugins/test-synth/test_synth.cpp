// A small monophonic instrument whose output shows exactly when the host's
// events and transport reached it, whatever the block size:
//   outputs 0 and 1: a cosine at the note's pitch (A4 = 440 Hz), starting at
//                    its peak, velocity / 127, on the note-on's own sample
//                    (deltaFrames) and silent from the note-off's sample;
//   output 2:        the gate, velocity / 127 while a note sounds;
//   output 3:        1 on the first sample of every beat of the host's
//                    transport (time info: ppqPos and tempo), else 0.
// A note-on replaces the sounding note; a note-off (or a note-on with
// velocity 0) of another note is ignored; controller 123 silences.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/vst/audio_effect_x.h"
#include "platform/vst/plugin_entry.h"
#include "tests/plugins/block_midi.h"

namespace {

using namespace vst;

constexpr int kOutputs = 4;
constexpr int kMaxEvents = 512;  // per block; later ones are dropped
constexpr double kTwoPi = 6.283185307179586;

class TestSynth : public AudioEffectX {
 public:
  explicit TestSynth(audioMasterCallback host) : AudioEffectX(host, 1, 0) {
    setNumInputs(0);
    setNumOutputs(kOutputs);
    setUniqueID(fourCharCode("VtSy"));
    setEffectVersion(1);
    canProcessReplacing(true);
    isSynth(true);
  }

  int32_t processEvents(VstEvents* events) override {
    midi_.take(events);
    return 1;
  }

  void processReplacing(float** /*inputs*/, float** outputs, int32_t frames) override {
    const VstTimeInfo* time = getTimeInfo(kVstPpqPosValid | kVstTempoValid);
    const bool transportRuns = time != nullptr && (time->flags & kVstTransportPlaying) != 0 &&
                               (time->flags & kVstPpqPosValid) != 0 &&
                               (time->flags & kVstTempoValid) != 0;
    const auto apply = [this](const vemo_test_plugins::MidiNote& event) { applyEvent(event); };
    for (int32_t i = 0; i < frames; ++i) {
      midi_.applyDue(i, frames, apply);
      const float level = sounding_ ? velocity_ : 0.0f;
      const float tone =
          sounding_ ? level * static_cast<float>(std::cos(kTwoPi * frequency_ * age_ / sampleRate))
                    : 0.0f;
      if (sounding_) ++age_;
      outputs[0][i] = tone;
      outputs[1][i] = tone;
      outputs[2][i] = level;
      outputs[3][i] = transportRuns ? beatClick(*time, i) : 0.0f;
    }
    midi_.finish(apply);
  }

  void resume() override {
    AudioEffectX::resume();
    sounding_ = false;
    lastBeat_ = -1.0;
  }

  bool getEffectName(char* name) override {
    copyText(name, kTextBufferSize, "Test Synth");
    return true;
  }
  bool getVendorString(char* text) override {
    copyText(text, kTextBufferSize, "VEMO");
    return true;
  }
  bool getProductString(char* text) override {
    copyText(text, kTextBufferSize, "VEMO Test Synth");
    return true;
  }
  int32_t getPlugCategory() override { return kPlugCategSynth; }
  int32_t canDo(const char* text) override {
    if (std::strcmp(text, "receiveVstEvents") == 0 ||
        std::strcmp(text, "receiveVstMidiEvent") == 0 ||
        std::strcmp(text, "receiveVstTimeInfo") == 0) {
      return 1;
    }
    return -1;
  }

 private:
  void applyEvent(const vemo_test_plugins::MidiNote& event) {
    const uint8_t kind = event.status & 0xF0;
    if (kind == 0x90 && event.data2 > 0) {
      sounding_ = true;
      note_ = event.data1;
      velocity_ = event.data2 / 127.0f;
      frequency_ = 440.0 * std::pow(2.0, (note_ - 69) / 12.0);
      age_ = 0;
    } else if ((kind == 0x80 || kind == 0x90) && event.data1 == note_) {
      sounding_ = false;
    } else if (kind == 0xB0 && event.data1 == 123) {
      sounding_ = false;
    }
  }

  // The musical position at sample i of the block, and a click where it
  // enters a new beat. The small allowance keeps a beat that falls exactly on
  // a sample on that sample despite rounding in the host's position.
  float beatClick(const VstTimeInfo& time, int32_t i) {
    const double ppq = time.ppqPos + i * time.tempo / (60.0 * sampleRate);
    const double beat = std::floor(ppq + 1e-9);
    if (beat <= lastBeat_) return 0.0f;
    lastBeat_ = beat;
    return 1.0f;
  }

  vemo_test_plugins::BlockMidi<kMaxEvents> midi_;
  bool sounding_ = false;
  int note_ = -1;
  float velocity_ = 0.0f;
  double frequency_ = 440.0;
  int64_t age_ = 0;  // samples since the note started
  double lastBeat_ = -1.0;
};

}  // namespace

namespace vst {
AudioEffect* createEffectInstance(audioMasterCallback host, int32_t /*hostVersion*/) {
  return new TestSynth(host);
}
}  // namespace vst
