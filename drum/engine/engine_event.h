// The record of one note or controller event on its way to the voices,
// shaped like a VstMidiEvent (32 bytes): deltaFrames is the number of
// samples until it is due, midiData the MIDI bytes, and midiData[3] is 1 for
// events made by the step clock and 0 for host MIDI.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vemo::drum {

struct EngineEvent {
  int32_t type = 1;  // kVstMidiType
  int32_t byteSize = 32;
  int32_t deltaFrames = 0;
  int32_t flags = 0;
  int32_t noteLength = 0;
  int32_t noteOffset = 0;
  uint8_t midiData[4] = {0, 0, 0, 0};
  int8_t detune = 0;
  uint8_t noteOffVelocity = 0;
  uint8_t reserved1 = 0;
  uint8_t reserved2 = 0;

  uint8_t status() const { return midiData[0]; }
  bool fromStepClock() const { return midiData[3] == 1; }
};

static_assert(sizeof(EngineEvent) == 32);
static_assert(offsetof(EngineEvent, deltaFrames) == 8);
static_assert(offsetof(EngineEvent, midiData) == 24);

inline EngineEvent makeEngineEvent(int32_t deltaFrames, uint8_t status, uint8_t data1,
                                   uint8_t data2, uint8_t source) {
  EngineEvent event;
  event.deltaFrames = deltaFrames;
  event.midiData[0] = status;
  event.midiData[1] = data1;
  event.midiData[2] = data2;
  event.midiData[3] = source;
  return event;
}

}  // namespace vemo::drum
