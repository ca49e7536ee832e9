// What the drum machine answers the host: parameters, names, displays,
// programs, pins and identity.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "drum/engine/vemo_drums.h"
#include "drum/sequencer/random_layer.h"
#include "drum/sequencer/thread_random.h"
#include "platform/vst/text_copy.h"

namespace vemo::drum {

using vst::copyText;
using vst::kTextBufferSize;

namespace {

// The words of the named slots k = 0..8 of a track's parameter block.
constexpr const char* kSlotWords[] = {"Level",         "Pan",  "Effect1",
                                      "Effect2",       "Tune", "Level Velocity",
                                      "Tune Velocity", "Mute", "Pattern Random"};
// Slots 0 to 8 have names; getParameterName leaves higher slots empty.
constexpr int kNamedSlots = 9;
// Slot 8 is write-only: it regenerates the random layer. Slots 9 and 10 are only read, and
// setParameter ignores them.
constexpr int kPatternRandomSlot = 8;
constexpr int kTuneScaleSlot = 9;
constexpr int kSynthSlot = 10;

// Two decimals, cut to the host's text buffer size.
void formatValue(char* text, float value) { std::snprintf(text, kTextBufferSize, "%.2f", value); }

}  // namespace

// The play switch is tested before the range check, so its index need not be a track slot. Any
// other index splits into track t = index / kParametersPerTrack and slot k = index %
// kParametersPerTrack; slot k stands for Setting k + 1, so slot 4 of track 2 sets Setting 5.
void VemoDrums::setParameter(int32_t index, float value) {
  if (index == kParamPlaySwitch) {
    togglePlaySwitch();
    return;
  }
  if (index < 0 || index >= kParameterCount) return;
  const int t = index / kParametersPerTrack;
  const int k = index % kParametersPerTrack;
  if (t >= trackCount_) return;
  // Host values are 0..1; anything else (out of range, not a number) would
  // reach gains and pitch unchecked.
  if (!std::isfinite(value)) return;
  value = std::clamp(value, 0.0f, 1.0f);
  if (k < kPatternRandomSlot) {
    const auto setting = static_cast<Setting>(k + 1);
    tracks_.set(t, setting, value);
    trackSettingChanged(t, setting);
  }
  // k = 8 fills the track's random layer with the value as its density; the
  // other slots take no value.
  if (k == kPatternRandomSlot) {
    // Each call builds a new layer from the value as density, so repeated automation rebuilds it
    // repeatedly.
    generateRandomLayer(patterns_, trackRanges_, t, value, threadRandom());
  }
}

// The settings indices are answered under the settings mutex, before the track range check.
float VemoDrums::getParameter(int32_t index) {
  switch (index) {
    case kParamSampleRateSetting: {
      std::lock_guard<std::mutex> lock(settingsMutex_);
      return static_cast<float>(settings_.sampleRate);
    }
    case kParamBufferSizeSetting: {
      std::lock_guard<std::mutex> lock(settingsMutex_);
      return static_cast<float>(settings_.bufferSize);
    }
    case kParamPlaySwitch:
      return playSwitch() ? 1.0f : 0.0f;
    default:
      break;
  }
  if (index < 0 || index >= kParameterCount) return 0.0f;
  const int t = index / kParametersPerTrack;
  const int k = index % kParametersPerTrack;
  if (t >= trackCount_) return 0.0f;
  if (k < kPatternRandomSlot) return tracks_.get(t, static_cast<Setting>(k + 1));
  if (k == kTuneScaleSlot) return tracks_.get(t, Setting::TuneScaleOn);
  if (k == kSynthSlot) return tracks_.get(t, Setting::SynthOn);
  return 0.0f;  // the pattern-random trigger and the unnamed slots
}

void VemoDrums::getParameterName(int32_t index, char* text) {
  text[0] = '\0';
  if (index < 0 || index >= kParameterCount) return;
  const int t = index / kParametersPerTrack;
  const int k = index % kParametersPerTrack;
  if (t >= trackCount_ || k >= kNamedSlots) return;
  // Tracks are numbered from 1: track 0, slot 4 gives "1 Tune".
  std::snprintf(text, kTextBufferSize, "%i %s", t + 1, kSlotWords[k]);
}

void VemoDrums::getParameterDisplay(int32_t index, char* text) {
  text[0] = '\0';
  if (index == kParamAudioDevice || index == kParamMidiDevice) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    copyText(text, kTextBufferSize,
             (index == kParamAudioDevice ? settings_.audioDevice : settings_.midiDevice).c_str());
    return;
  }
  if (index < 0 || index >= kParameterCount) return;
  const int t = index / kParametersPerTrack;
  const int k = index % kParametersPerTrack;
  // Only slots 0 to 7 have a display; slots 8 and up stay empty.
  if (t >= trackCount_ || k >= kPatternRandomSlot) return;
  const float value = tracks_.get(t, static_cast<Setting>(k + 1));
  switch (static_cast<Setting>(k + 1)) {
    case Setting::Pan:
    case Setting::Tune:
      // Pan and Tune are shown centred on zero: a stored 0.75 displays as 0.50.
      formatValue(text, 2.0f * value - 1.0f);
      break;
    case Setting::Mute:
      // Only exactly 1.0 reads as on; 0.99 shows off.
      copyText(text, kTextBufferSize, value == 1.0f ? "on" : "off");
      break;
    default:
      formatValue(text, value);
      break;
  }
}

void VemoDrums::getParameterLabel(int32_t /*index*/, char* text) { text[0] = '\0'; }

bool VemoDrums::canParameterBeAutomated(int32_t /*index*/) { return true; }

void VemoDrums::setProgramName(const char* /*name*/) {}

void VemoDrums::getProgramName(char* name) { copyText(name, kTextBufferSize, kEffectName); }

bool VemoDrums::getProgramNameIndexed(int32_t /*category*/, int32_t /*index*/, char* text) {
  copyText(text, kTextBufferSize, kEffectName);
  return true;
}

// With n tracks, pins 0 and 1 are the master pair, n+2 to n+5 the two send pairs, and each other
// index, beyond the last pin too, gets a track label. Only the left pin of each pair carries the
// stereo flag. Every query succeeds.
bool VemoDrums::getOutputProperties(int32_t index, vst::VstPinProperties* pin) {
  const int n = trackCount_;
  const auto set = [&](const char* label, const char* shortLabel, int32_t flags) {
    copyText(pin->label, label);
    copyText(pin->shortLabel, shortLabel);
    pin->flags = flags;
  };
  constexpr int32_t kActive = vst::kVstPinIsActive;
  constexpr int32_t kStereoPair = vst::kVstPinIsActive | vst::kVstPinIsStereo;
  if (index == 0) {
    set("Master", "LEFT", kStereoPair);
  } else if (index == 1) {
    set("Master", "RIGHT", kActive);
  } else if (index == n + 2 || index == n + 4) {
    set(index == n + 2 ? "Send 1" : "Send 2", "LEFT", kStereoPair);
  } else if (index == n + 3 || index == n + 5) {
    set(index == n + 3 ? "Send 1" : "Send 2", "RIGHT", kActive);
  } else {
    // The track pins, and every query beyond the last pin.
    char label[32];
    // Track pins start at index 2, so index 2 is "Drum 1".
    std::snprintf(label, sizeof(label), "Drum %i", index - 1);
    set(label, label, kActive);
  }
  return true;
}

bool VemoDrums::getInputProperties(int32_t /*index*/, vst::VstPinProperties* /*pin*/) {
  return false;
}

// Both arrangements are cleared where given, and false reports no arrangement.
bool VemoDrums::getSpeakerArrangement(vst::VstSpeakerArrangement** input,
                                      vst::VstSpeakerArrangement** output) {
  if (input != nullptr) *input = nullptr;
  if (output != nullptr) *output = nullptr;
  return false;
}

bool VemoDrums::getEffectName(char* name) {
  copyText(name, kTextBufferSize, kEffectName);
  return true;
}

bool VemoDrums::getVendorString(char* text) {
  copyText(text, kTextBufferSize, "VEMO");
  return true;
}

bool VemoDrums::getProductString(char* text) {
  copyText(text, kTextBufferSize, kEffectName);
  return true;
}

}  // namespace vemo::drum
