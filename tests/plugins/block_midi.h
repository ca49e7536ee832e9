// The MIDI events a test instrument was given for its next block, applied
// on their own samples: each at its deltaFrames, in the order given, one
// past the block at its last sample.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/vst/vst_abi.h"

namespace vemo_test_plugins {

struct MidiNote {
  int32_t frame;
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
};

template <int Capacity>
class BlockMidi {
 public:
  // Keeps the MIDI events of a block; those past the capacity are dropped.
  void take(const vst::VstEvents* events) {
    for (int32_t i = 0; i < events->numEvents && count_ < Capacity; ++i) {
      const vst::VstEvent* event = events->events[i];
      if (event == nullptr || event->type != vst::kVstMidiType) continue;
      const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
      events_[static_cast<size_t>(count_++)] = {
          midi->deltaFrames, static_cast<uint8_t>(midi->midiData[0]),
          static_cast<uint8_t>(midi->midiData[1]), static_cast<uint8_t>(midi->midiData[2])};
    }
  }

  // The events due at sample i of a block of frames.
  template <typename Apply>
  void applyDue(int32_t i, int32_t frames, Apply&& apply) {
    while (next_ < count_ && std::min(events_[static_cast<size_t>(next_)].frame, frames - 1) <= i)
      apply(events_[static_cast<size_t>(next_++)]);
  }

  // After the block: whatever is left, then the list is empty.
  template <typename Apply>
  void finish(Apply&& apply) {
    while (next_ < count_) apply(events_[static_cast<size_t>(next_++)]);
    count_ = 0;
    next_ = 0;
  }

 private:
  std::array<MidiNote, Capacity> events_{};
  int count_ = 0;
  int next_ = 0;
};

}  // namespace vemo_test_plugins
