// The steps the editor lights as they are heard: the render appends one
// record per played step, the editor's idle drains them. One producer, one
// consumer, a fixed capacity and no lock; when the editor falls behind and
// the queue is full, the newest record is dropped.
#pragma once

#include <atomic>
#include <cstdint>

namespace vemo::drum {

struct StepDisplayRecord {
  int stepInPattern = 0;
  double timeMs = 0.0;  // wall-clock tick count at which the step is heard
};

class StepDisplayQueue {
 public:
  static constexpr uint32_t kCapacity = 256;

  // Producer (render). False when full and the record was dropped.
  bool push(const StepDisplayRecord& record) noexcept {
    const uint32_t write = write_.load(std::memory_order_relaxed);
    if (write - read_.load(std::memory_order_acquire) >= kCapacity) return false;
    records_[write % kCapacity] = record;
    write_.store(write + 1, std::memory_order_release);
    return true;
  }

  // Consumer (editor). False when empty.
  bool pop(StepDisplayRecord& record) noexcept {
    const uint32_t read = read_.load(std::memory_order_relaxed);
    if (read == write_.load(std::memory_order_acquire)) return false;
    record = records_[read % kCapacity];
    read_.store(read + 1, std::memory_order_release);
    return true;
  }

  uint32_t size() const noexcept {
    return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
  }

 private:
  static_assert((kCapacity & (kCapacity - 1)) == 0, "the counters wrap at a multiple of it");
  StepDisplayRecord records_[kCapacity];
  std::atomic<uint32_t> write_{0};
  std::atomic<uint32_t> read_{0};
};

}  // namespace vemo::drum
