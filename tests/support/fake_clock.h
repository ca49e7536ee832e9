// A clock moved by hand: sleeping advances it at once, so code that waits
// (the edit lock, timers) runs instantly and deterministically in tests.
// Tests where a render thread meets the host's threads want the real clock
// instead: waits bounded by this one's time end at once.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/os/clock.h"

namespace vemo::support {

class FakeClock : public os::Clock {
 public:
  uint64_t tickCountMs() const override { return now; }
  void sleepMs(uint32_t milliseconds) override { now += milliseconds; }
  void advance(uint64_t milliseconds) { now += milliseconds; }

  std::atomic<uint64_t> now{1000};
};

}  // namespace vemo::support
