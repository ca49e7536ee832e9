// Monotonic time in milliseconds, and sleeping.
//
// The tick count is 64 bits wide: it never wraps, so "now - then" is simply
// the elapsed time, where a 32-bit count would wrap after 49.7 days and make
// every comparison across the wrap a trap. Reading it takes no lock and
// allocates nothing, so the audio thread may call it. Only differences carry
// meaning; the origin is unspecified.
#pragma once

#include <cstdint>

namespace vemo::os {

uint64_t tickCountMs();

// Sleeps at least the given time, also when signals interrupt the sleep.
// Never call it on the audio thread.
void sleepMs(uint32_t milliseconds);

// The same services behind an interface, for code whose tests need a clock
// they can move by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t tickCountMs() const = 0;
  virtual void sleepMs(uint32_t milliseconds) = 0;
};

// The process's real clock (the functions above).
Clock& systemClock();

}  // namespace vemo::os
