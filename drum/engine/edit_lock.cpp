/*
 * Implements the cooperative lock's waits and checks. Editors raise a count and wait, up to a time
 * limit, for a busy render to leave. The render marks itself busy, then checks the count, and
 * clears a count held too long while no operation works under it.
 */
#include "drum/engine/edit_lock.h"

#include "platform/os/clock.h"

namespace vemo::drum {

EditLock::EditLock(os::Clock& clock) : clock_(clock), clearSince_(clock.tickCountMs()) {}

void EditLock::raise() {
  // fetch_add returns the old value, so only the raise that lifts the count from 0 sleeps.
  if (count_.fetch_add(1) + 1 == 1) clock_.sleepMs(kFirstRaiseSleepMs);
  const uint64_t start = clock_.tickCountMs();
  while (busy_.load() && clock_.tickCountMs() - start < kWaitLimitMs) clock_.sleepMs(1);
}

void EditLock::lower() {
  int current = count_.load();
  // A failed exchange reloads current, so the loop retries until it decrements or finds 0.
  while (current > 0 && !count_.compare_exchange_weak(current, current - 1)) {
  }
}

void EditLock::waitUntilEarlierRenderLeft() {
  // A changed leave count means the render that was busy when `seen` was read has left, even if a
  // later render is busy now.
  const uint64_t seen = leaves_.load();
  while (busy_.load() && leaves_.load() == seen) clock_.sleepMs(1);
}

bool EditLock::enterRender() {
  busy_.store(true);
  const uint64_t now = clock_.tickCountMs();
  int count = count_.load();
  if (count < 1) {
    // The abandonment limit counts from this last sighting of a clear count.
    clearSince_.store(now, std::memory_order_relaxed);
    return true;
  }
  // Abandoned: raised for too long with nobody working under it. An
  // operation that raised it meanwhile keeps it (the exchange fails).
  if (working_.load() == 0 && now - clearSince_.load(std::memory_order_relaxed) > kWaitLimitMs &&
      count_.compare_exchange_strong(count, 0)) {
    return true;
  }
  busy_.store(false);
  return false;
}

}  // namespace vemo::drum
