// The clock on Windows: GetTickCount64 and Sleep. (The C library's
// clock_nanosleep returns at once there, so it is not used.)
#include <windows.h>

#include "platform/os/clock.h"

namespace vemo::os {
uint64_t tickCountMs() { return ::GetTickCount64(); }

void sleepMs(uint32_t milliseconds) {
  // Sleep may return a little before the tick count shows the time passed;
  // the remainder is slept again so callers see at least what they asked for.
  const uint64_t start = ::GetTickCount64();
  uint64_t elapsed = 0;
  while (elapsed < milliseconds) {
    ::Sleep(static_cast<DWORD>(milliseconds - elapsed));
    elapsed = ::GetTickCount64() - start;
  }
}

}  // namespace vemo::os
