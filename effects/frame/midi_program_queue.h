// MIDI for the effects: a 256-slot ring filled by processEvents and emptied
// one event per sample by the render, and the list of events waiting for
// their sample. Only program changes have an effect; the rest is dropped
// when due. Nothing here allocates.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/vst/vst_abi.h"

namespace vemo::effects {

class MidiProgramQueue {
 public:
  static constexpr int kRingSize = 256;
  // Events waiting for their sample; when full, a newly moved event is
  // dropped (the newest is lost, as with a full ring).
  static constexpr int kPendingCapacity = 256;

  // Producer side. Queues the MIDI events of the list in order; answers false
  // (dropping this and every later event) when the ring became full.
  bool queue(const vst::VstEvents& events);

  // Consumer side, once per sample: moves at most one event from the ring
  // into the waiting list, counts every waiting event down and calls
  // onProgramChange(program) for each program change that fell due, in
  // order (program is data byte 1 as a signed byte).
  template <typename OnProgramChange>
  void advanceSample(OnProgramChange&& onProgramChange) {
    if (readIndex_ != writeIndex_.load(std::memory_order_acquire)) {
      if (pendingCount_ < kPendingCapacity) pending_[pendingCount_++] = ring_[readIndex_];
      readIndex_ = (readIndex_ + 1) % kRingSize;
      readIndexShared_.store(readIndex_, std::memory_order_release);
    }
    if (pendingCount_ == 0) return;
    int kept = 0;
    for (int i = 0; i < pendingCount_; ++i) {
      Event event = pending_[i];
      if (event.countdown > 0) --event.countdown;
      if (event.countdown > 0) {
        pending_[kept++] = event;
      } else if ((event.data[0] & 0xF0) == 0xC0) {
        onProgramChange(static_cast<int>(static_cast<int8_t>(event.data[1])));
      }
    }
    pendingCount_ = kept;
  }

  bool idle() const {
    return pendingCount_ == 0 && readIndex_ == writeIndex_.load(std::memory_order_acquire);
  }

 private:
  struct Event {
    int32_t countdown;
    uint8_t data[4];
  };
  Event ring_[kRingSize] = {};
  std::atomic<int> writeIndex_{0};
  std::atomic<int> readIndexShared_{0};
  int readIndex_ = 0;
  Event pending_[kPendingCapacity] = {};
  int pendingCount_ = 0;
};

}  // namespace vemo::effects
