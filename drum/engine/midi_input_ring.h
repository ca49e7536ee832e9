// Host MIDI on its way from processEvents to the render: 256 slots, each a
// deltaFrames and four data bytes, one producer and one consumer. The ring is
// full when the write index is one behind the read index, so it holds at most
// 255 events; further events are dropped (the newest are lost).
#pragma once

#include <atomic>
#include <cstdint>

#include "drum/engine/engine_event.h"

namespace vemo::drum {

class MidiInputRing {
 public:
  static constexpr int kSlots = 256;

  // Producer side. False when the ring is full and the event was dropped.
  bool push(int32_t deltaFrames, const uint8_t (&data)[4]);

  // Consumer side: takes the oldest event, if any.
  bool pop(EngineEvent& event);

  bool empty() const {
    return read_.load(std::memory_order_relaxed) == write_.load(std::memory_order_acquire);
  }

 private:
  struct Slot {
    int32_t deltaFrames;
    uint8_t data[4];
  };
  Slot slots_[kSlots] = {};
  std::atomic<int> write_{0};
  std::atomic<int> read_{0};
};

// The channel filter of processEvents: receiveChannel −1 takes nothing, 0
// every channel, 1..16 only that channel (status & 0x0F) + 1.
inline bool acceptsChannel(int receiveChannel, uint8_t status) {
  return receiveChannel == 0 || receiveChannel == (status & 0x0F) + 1;
}

}  // namespace vemo::drum
