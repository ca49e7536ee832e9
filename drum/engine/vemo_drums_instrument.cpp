// The instrument link: what the tracks send to the instrument in the
// instrument slot (notes, previews, their values under private indices).
#include <algorithm>
#include <cmath>

#include "drum/engine/vemo_drums.h"

namespace vemo::drum {
namespace {

using namespace instrument_parameter;

// Both status bytes carry channel nibble 0, so every note sent to the instrument goes on the first
// MIDI channel.
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;

InstrumentNote instrumentNote(int track, uint8_t status, int velocity, int32_t delta = 0) {
  return {delta, status, static_cast<uint8_t>(kInstrumentFirstNote + track),
          static_cast<uint8_t>(std::clamp(velocity, 0, 127))};
}

}  // namespace

// The note senders and forwardTrackToInstrument send nothing unless the track index is in range,
// the track's SynthOn is on and the instrument slot holds a plug-in.
bool VemoDrums::instrumentHears(int t) const {
  return t >= 0 && t < kMaxTracks && tracks_.isOn(t, Setting::SynthOn) &&
         effectSlots_.holds(kInstrumentSlot);
}

// Gives false without posting when the track is not heard; otherwise it gives what post returns.
bool VemoDrums::previewTrack(int track, int velocity) {
  return instrumentHears(track) && instrument_.post(instrumentNote(track, kNoteOn, velocity));
}

bool VemoDrums::releaseTrackPreview(int track) {
  return instrumentHears(track) && instrument_.post(instrumentNote(track, kNoteOff, 0));
}

// fromRender picks postFromRender; allNotesOff, which runs during the render, passes true.
void VemoDrums::releaseInstrumentTracks(bool fromRender) {
  for (int t = 0; t < kMaxTracks; ++t) {
    if (!instrumentHears(t)) continue;
    const InstrumentNote off = instrumentNote(t, kNoteOff, 0);
    if (fromRender) {
      instrument_.postFromRender(off);
    } else {
      instrument_.post(off);
    }
  }
}

void VemoDrums::instrumentEditorOpened(int track) {
  if (effectSlots_.holds(kInstrumentSlot)) {
    instrument_.setParameter(kSelectedTrack, static_cast<float>(track));
  }
}

void VemoDrums::setKnobMode(int mode) {
  // Modes outside 0..2 are dropped.
  if (mode >= 0 && mode <= 2 && effectSlots_.holds(kInstrumentSlot)) {
    instrument_.setParameter(kKnobMode, static_cast<float>(mode));
  }
}

void VemoDrums::forwardTuneVelocity(int t) {
  // Rounded down to one decimal: 0.37 semitones go as 0.3.
  const float value = tracks_.get(t, Setting::TuneVelocity);
  // A NaN or infinite setting goes as 0. trunc moves toward zero, so -0.37 goes as -0.3.
  const float rounded = std::isfinite(value) ? std::trunc(value * 10.0f) / 10.0f : 0.0f;
  instrument_.setParameter(kTuneVelocity + t, rounded);
}

void VemoDrums::forwardTuneScale(int t) {
  const bool scaleOn = tracks_.isOn(t, Setting::TuneScaleOn);
  // Each track gets twelve flags, one per scale step, at kTuneScale + 12 * t + k; for example,
  // track 2 step 5 lands at kTuneScale + 29. With the scale off, all twelve go as 0.
  for (int k = 0; k < 12; ++k) {
    const float flag = scaleOn && tracks_.tuneScale[t][k] != 0.0f ? 1.0f : 0.0f;
    instrument_.setParameter(kTuneScale + 12 * t + k, flag);
  }
}

void VemoDrums::forwardTrackToInstrument(int t) {
  if (!instrumentHears(t)) return;
  instrument_.setParameter(kTune + t, tracks_.get(t, Setting::Tune));
  forwardTuneVelocity(t);
  instrument_.setParameter(kLevelVelocity + t, tracks_.get(t, Setting::LevelVelocity));
  forwardTuneScale(t);
}

}  // namespace vemo::drum
