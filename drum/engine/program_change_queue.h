// Program changes received by the render, waiting for the 40 ms timer to
// load them: a fixed-capacity ring with one producer (the render) and one
// consumer (the timer), oldest first. When it is full, a new program change
// is dropped (the newest is lost).
#pragma once

#include <atomic>
#include <cstdint>

namespace vemo::drum {

class ProgramChangeQueue {
 public:
  static constexpr uint32_t kCapacity = 64;

  bool push(int program) {
    const uint32_t write = write_.load(std::memory_order_relaxed);
    if (write - read_.load(std::memory_order_acquire) >= kCapacity) return false;
    programs_[write % kCapacity] = program;
    write_.store(write + 1, std::memory_order_release);
    return true;
  }

  bool pop(int& program) {
    const uint32_t read = read_.load(std::memory_order_relaxed);
    if (read == write_.load(std::memory_order_acquire)) return false;
    program = programs_[read % kCapacity];
    read_.store(read + 1, std::memory_order_release);
    return true;
  }

  uint32_t size() const {
    return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
  }

  bool empty() const {
    return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
  }

 private:
  int programs_[kCapacity] = {};
  std::atomic<uint32_t> write_{0};
  std::atomic<uint32_t> read_{0};
};

}  // namespace vemo::drum
