/*
 * Producer side of the MIDI ring: copies each MIDI event's delta and four data bytes, skips other
 * entries, and publishes the write index per event.
 */
#include "effects/frame/midi_program_queue.h"

#include <cstring>

namespace vemo::effects {

bool MidiProgramQueue::queue(const vst::VstEvents& events) {
  int write = writeIndex_.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < events.numEvents; ++i) {
    const vst::VstEvent* event = events.events[i];
    if (event == nullptr || event->type != vst::kVstMidiType) continue;
    const int next = (write + 1) % kRingSize;
    // One slot always stays empty to tell full from empty, so at most 255 events wait.
    if (next == readIndexShared_.load(std::memory_order_acquire)) return false;
    const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
    ring_[write].countdown = midi->deltaFrames;
    std::memcpy(ring_[write].data, midi->midiData, 4);
    write = next;
    writeIndex_.store(write, std::memory_order_release);
  }
  return true;
}

}  // namespace vemo::effects
