// The render allocates nothing while the sequencer plays: every operator new
// of this test program is counted while processReplacing runs a busy song
// (fills on every step, pattern changes in random order, random layers
// regenerated at every pattern start).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../engine/drum_test_rig.h"
#include "drum/sequencer/thread_random.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  if (counting.load()) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// GCC takes the free() in these for a mismatch with the new-expressions it
// sees elsewhere; they do pair with the malloc() above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace vemo::drum {
namespace {

using testing::DrumRig;
using testing::TestHost;

TEST(SequencerInEngine, TheRenderAllocatesNothingWhileTheSequencerPlays) {
  DrumRig rig;
  rig.build();
  for (int t = 0; t < 12; ++t) {
    rig.giveSample(t, "/kit/" + std::to_string(t) + ".wav", std::vector<int16_t>(2000, 5000));
  }
  PatternStore& patterns = rig.drums->patterns();
  for (int p = 0; p < 4; ++p) {
    patterns.inChain[p] = 1;
    for (int t = 0; t < 12; ++t) {
      for (int s = 0; s < 16; s += 1 + t % 3) {
        patterns.velocity[t][p][s] = 100.0f;
        patterns.fill[t][p][s] = static_cast<float>(s % 4);
      }
      rig.drums->trackRandomRanges().set(t, {1.0f, 6.0f, 3.0f});
    }
  }
  patterns.settings.playOrder = kPlayRandom;
  patterns.settings.randomAuto = 1;
  patterns.settings.swing = 50;
  TestHost::time.tempo = 175.0;
  threadRandom();  // this thread's generator in place before counting

  std::vector<float> left(512), right(512);
  float* outputs[] = {left.data(), right.data()};
  counting = true;
  for (int block = 0; block < 400; ++block) {
    rig.drums->processReplacing(nullptr, outputs, 512);
    TestHost::time.samplePos += 512;
  }
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace vemo::drum
