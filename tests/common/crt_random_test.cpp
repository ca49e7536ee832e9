/*
 * Pins CrtRandom to the recurrence state = state * 214013 + 2531011 modulo 2^32, where each draw
 * returns bits 16 to 30 of the new state, and checks that two instances keep separate state.
 */
#include "common/crt_random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vemo {
namespace {

TEST(CrtRandom, FreshGeneratorStartsLikeTheUnseededRuntime) {
  CrtRandom random;
  // From state 1: 1 * 214013 + 2531011 = 2745024, and 2745024 / 65536 = 41.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(random.next(), value);
}

TEST(CrtRandom, FollowsTheRecurrenceOverALongRun) {
  // Computed here in 64-bit arithmetic, reduced modulo 2^32 by hand.
  uint64_t state = 1;
  CrtRandom random;
  for (int i = 0; i < 100000; ++i) {
    state = (state * 214013 + 2531011) % 4294967296ull;
    const int expected = static_cast<int>((state / 65536) % 32768);
    ASSERT_EQ(random.next(), expected) << "at draw " << i;
  }
  EXPECT_EQ(random.state, state);
}

TEST(CrtRandom, OwnersDrawIndependently) {
  CrtRandom a;
  CrtRandom b;
  a.next();
  a.next();
  EXPECT_EQ(b.next(), 41);
  EXPECT_EQ(a.next(), 6334);
}

TEST(CrtRandom, TopBitOfTheStateIsNotPartOfTheResult) {
  // These states step to 0xFFFF0000 and 0x80000000.
  CrtRandom high{0x701BF641u};
  // 0xFFFF0000 shifted down gives 0xFFFF, which is masked to 32767. 0x80000000 gives 0x8000, which
  // is masked to 0.
  EXPECT_EQ(high.next(), 32767);
  CrtRandom top{0x2170F641u};
  EXPECT_EQ(top.next(), 0);
}

}  // namespace
}  // namespace vemo
