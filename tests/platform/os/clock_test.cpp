/*
 * Checks that tickCountMs never goes backwards across a thousand quick reads, and that a 30 ms
 * sleep advances it by at least 30.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>

namespace vemo::os {
namespace {

TEST(Clock, TickCountIsMonotonicAndSleepLastsAtLeastItsTime) {
  const uint64_t start = tickCountMs();
  uint64_t previous = start;
  for (int i = 0; i < 1000; ++i) {
    const uint64_t now = tickCountMs();
    ASSERT_GE(now, previous);
    previous = now;
  }
  systemClock().sleepMs(30);
  EXPECT_GE(systemClock().tickCountMs() - start, 30u);
}

}  // namespace
}  // namespace vemo::os
