// A 32-bit value that one thread writes and another reads without a lock:
// an aligned atomic accessed with relaxed ordering, which costs a plain load
// or store. Every field of the pattern store is one, so the editor and the
// file readers may write the store while the render reads it: a reader sees
// the old or the new value of a field, never a torn one.
#pragma once

#include <atomic>

namespace vemo::drum {

template <typename T>
class Relaxed {
  static_assert(std::atomic<T>::is_always_lock_free);
  static_assert(sizeof(T) == 4);

 public:
  constexpr Relaxed(T value = T{}) noexcept : value_(value) {}
  Relaxed(const Relaxed& other) noexcept : value_(other.load()) {}
  Relaxed& operator=(const Relaxed& other) noexcept {
    store(other.load());
    return *this;
  }
  Relaxed& operator=(T value) noexcept {
    store(value);
    return *this;
  }
  operator T() const noexcept { return load(); }
  T load() const noexcept { return value_.load(std::memory_order_relaxed); }
  void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};

}  // namespace vemo::drum
