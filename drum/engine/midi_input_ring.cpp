/*
 * Moves host MIDI from one producer to one consumer. Each index is advanced with a release store
 * only after its slot is written or read.
 */
#include "drum/engine/midi_input_ring.h"

namespace vemo::drum {

bool MidiInputRing::push(int32_t deltaFrames, const uint8_t (&data)[4]) {
  const int write = write_.load(std::memory_order_relaxed);
  const int next = (write + 1) % kSlots;
  // The acquire load means the consumer has finished with this slot before it is overwritten.
  if (next == read_.load(std::memory_order_acquire)) return false;
  Slot& slot = slots_[write];
  slot.deltaFrames = deltaFrames;
  for (int i = 0; i < 4; ++i) slot.data[i] = data[i];
  write_.store(next, std::memory_order_release);
  return true;
}

bool MidiInputRing::pop(EngineEvent& event) {
  const int read = read_.load(std::memory_order_relaxed);
  if (read == write_.load(std::memory_order_acquire)) return false;
  const Slot& slot = slots_[read];
  // Resets the event so that its other fields take their defaults.
  event = EngineEvent{};
  event.deltaFrames = slot.deltaFrames;
  for (int i = 0; i < 4; ++i) event.midiData[i] = slot.data[i];
  read_.store((read + 1) % kSlots, std::memory_order_release);
  return true;
}

}  // namespace vemo::drum
