// MIDI input: processEvents fills the ring; the render moves one event per
// sample into the engine event queue and dispatches due events to the voices.
#include <algorithm>

#include "drum/engine/vemo_drums.h"
#include "platform/os/clock.h"

namespace vemo::drum {
namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kAllNotesOff = 123;

}  // namespace

int32_t VemoDrums::processEvents(vst::VstEvents* events) {
  // An audio export ignores incoming events while it runs.
  if (events == nullptr || exportRunning_.load()) return 1;
  const int receiveChannel = midi_.receiveChannel.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const vst::VstEvent* event = events->events[i];
    if (event == nullptr || event->type != vst::kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
    const uint8_t data[4] = {
        static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
        static_cast<uint8_t>(midi->midiData[2]), static_cast<uint8_t>(midi->midiData[3])};
    if (!acceptsChannel(receiveChannel, data[0])) continue;
    midiRing_.push(midi->deltaFrames, data);  // a full ring drops the event
  }
  return 1;
}

void VemoDrums::moveOneHostEvent(int32_t hostBlockFrames) {
  EngineEvent event;
  if (!midiRing_.pop(event)) return;
  // Host events are due within the block they came with: a negative or
  // out-of-block offset is held to the block's bounds.
  event.deltaFrames = std::clamp(event.deltaFrames, 0, std::max(0, hostBlockFrames - 1));
  // A track-key learn of the editor takes the note here instead of the queue.
  events_.append(event);  // a full queue drops the event
}

void VemoDrums::dispatch(const EngineEvent& event) {
  switch (event.status() & 0xF0) {
    case kProgramChange:
      if (midi_.enableProgramChange.load(std::memory_order_relaxed) != 0) {
        pendingPrograms_.push(event.midiData[1]);  // a full queue drops it
      }
      break;
    case kControlChange:
      if (event.midiData[1] == kAllNotesOff) allNotesOff();
      break;
    case kNoteOn:
    case kNoteOff:
      dispatchNote(event);
      break;
    default:
      break;
  }
}

void VemoDrums::allNotesOff() {
  releaseInstrumentTracks(true);
  for (DrumVoice& voice : voices_) voice.requestNote(kRequestStop);
  if (midi_.muteMidiKey.load(std::memory_order_relaxed) != 0) {
    clock_.releaseTriggerKeys();
    patterns_.settings.playSwitch = 0;
  }
}

void VemoDrums::dispatchNote(const EngineEvent& event) {
  const int note = event.midiData[1] & 0x7F;
  const int velocity = event.midiData[2] & 0x7F;
  const bool noteOn = (event.status() & 0xF0) == kNoteOn && velocity > 0;

  if (!event.fromStepClock() && handleTriggerKey(noteOn, note)) return;

  int track = -1;
  for (int t = 0; t < trackCount_; ++t) {
    if (midi_.trackKeys[t] == static_cast<float>(note)) {
      track = t;
      break;
    }
  }
  if (track < 0) return;

  DrumVoice& voice = voices_[track];
  if (!noteOn) {
    voice.requestNote(kRequestStop);
    return;
  }
  voice.noteOn(note, velocity, tracks_.get(track, Setting::LevelVelocity),
               services_.clock->tickCountMs());
  if (tracks_.isOn(track, Setting::Choke)) {
    const bool toInstrument = instrumentHears(track);
    for (int other = 0; other < trackCount_; ++other) {
      if (other != track && tracks_.isOn(other, Setting::Choke)) {
        voices_[other].requestNote(kRequestChoke);
        // The instrument is told to cut that track too.
        if (toInstrument) instrument_.setParameter(instrument_parameter::kChoke + other, 0.0f);
      }
    }
  }
}

bool VemoDrums::handleTriggerKey(bool noteOn, int note) {
  return clock_.handleTriggerKey(patterns_, midi_.patternTriggerKey.load(std::memory_order_relaxed),
                                 midi_.muteMidiKey.load(std::memory_order_relaxed) != 0, noteOn,
                                 note);
}

}  // namespace vemo::drum
