// The system clock behind the Clock interface; tickCountMs and sleepMs are
// in clock_<system>.cpp.
#include "platform/os/clock.h"

namespace vemo::os {
namespace {

class SystemClock final : public Clock {
 public:
  uint64_t tickCountMs() const override { return vemo::os::tickCountMs(); }
  void sleepMs(uint32_t milliseconds) override { vemo::os::sleepMs(milliseconds); }
};

}  // namespace

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace vemo::os
