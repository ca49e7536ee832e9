// The engine with a host thread and the render running at once: nothing
// the host writes is lost, and replacing samples never lets the render read
// a half-built state. Meant to run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "drum_test_rig.h"
#include "platform/os/clock.h"

namespace vemo::drum {
namespace {

using testing::DrumRig;

constexpr int kPan = 1;  // host index of track 0's pan

// Renders in its own thread until stopped.
class RenderThread {
 public:
  explicit RenderThread(DrumRig& rig)
      : thread_([this, &rig] {
          while (!stop_.load()) {
            rig.render(64, 64);
            blocks_.fetch_add(1);
          }
        }) {}
  ~RenderThread() { join(); }
  void join() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  int blocks() const { return blocks_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> blocks_{0};
  std::thread thread_;
};

// The machine of a test with a render thread: on the real clock, so the edit
// lock waits for the render as it does in a host (the fake clock would end
// every wait at once and let the host in beside the render).
void buildOnTheRealClock(DrumRig& rig) {
  rig.serviceClock = &os::systemClock();
  rig.build();
}

TEST(EngineThreads, NoHostWriteOfASettingIsLostToTheRender) {
  DrumRig rig;
  buildOnTheRealClock(rig);
  rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(1000, 1000));
  int lost = 0;
  {
    RenderThread render(rig);
    while (render.blocks() < 1) std::this_thread::yield();
    for (int i = 0; i < 200000; ++i) {
      const float value = static_cast<float>(i % 1000) / 999.0f;
      rig.drums->setParameter(kPan, value);
      if (rig.drums->getParameter(kPan) != value) ++lost;
    }
  }
  EXPECT_EQ(lost, 0);
}

TEST(EngineThreads, TheRenderClampsItsOwnCopyOfAnOutOfRangePan) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(100000, 16384));
  rig.drums->trackSettings().set(0, Setting::Pan, 1.7f);  // a raw write, as an editor may make
  rig.midi(0, 0x90, 36, 127);
  const auto out = rig.render(200000);
  EXPECT_EQ(rig.drums->trackSettings().get(0, Setting::Pan), 1.7f);
  EXPECT_NEAR(rig.drums->voice(0).gainL, 0.0f, 1e-4f);  // heard as pan 1: hard right
  EXPECT_GT(rig.drums->voice(0).gainR, 0.5f);
  EXPECT_EQ(out[0][150000], 0.0f);
}

TEST(EngineThreads, KitsLoadWhileTheRenderPlaysAndOldSamplesAreFreed) {
  DrumRig rig;
  buildOnTheRealClock(rig);
  for (int kit = 0; kit < 4; ++kit) {
    for (int t = 0; t < 12; ++t) {
      rig.files.files["/kits/" + std::to_string(kit) + "/" + std::to_string(t) + ".wav"] =
          testing::waveFile(
              std::vector<int16_t>(20000 + 1000 * t, static_cast<int16_t>(1000 * kit + t)));
    }
  }
  {
    RenderThread render(rig);
    for (int round = 0; round < 40; ++round) {
      const int kit = round % 4;
      for (int t = 0; t < 12; ++t) {
        rig.drums->setTrackSample(
            t, "/kits/" + std::to_string(kit) + "/" + std::to_string(t) + ".wav");
      }
      rig.drums->newKit();
    }
    EXPECT_GT(render.blocks(), 0);
  }
  EXPECT_EQ(rig.drums->samples().size(), 0);
  EXPECT_EQ(rig.drums->editLock().count(), 0);
}

}  // namespace
}  // namespace vemo::drum
