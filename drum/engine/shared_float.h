// A float that one thread writes and another reads: one aligned 32-bit value
// with relaxed atomic access, which costs a plain load or store. Used for the
// settings, gains and meters that the user-interface thread and the render
// share without a lock.
#pragma once

#include <atomic>

namespace vemo::drum {

class SharedFloat {
 public:
  constexpr SharedFloat(float value = 0.0f) : value_(value) {}
  SharedFloat(const SharedFloat& other) : value_(other.load()) {}
  SharedFloat& operator=(const SharedFloat& other) {
    store(other.load());
    return *this;
  }
  SharedFloat& operator=(float value) {
    store(value);
    return *this;
  }
  operator float() const { return load(); }
  float load() const { return value_.load(std::memory_order_relaxed); }
  void store(float value) { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<float> value_;
  static_assert(std::atomic<float>::is_always_lock_free);
};

}  // namespace vemo::drum
