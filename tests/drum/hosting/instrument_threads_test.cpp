// The instrument link under two threads: the render plays without pause
// while another thread sends previews, releases, the play switch and track
// values. Meant to run under ThreadSanitizer (ctest label "tsan"); in every
// build it checks that no note sent is lost.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "instrument_rig.h"

namespace vemo::drum::testing {
namespace {

TEST(InstrumentThreads, PreviewsAndValuesFromAnotherThreadWhileTheRenderRuns) {
  InstrumentRig rig("Vemo");
  rig.synth(0, 0.0f);
  rig.synth(5, 0.0f);
  const int rounds = std::getenv("VEMO_SLOT_THREAD_ROUNDS") != nullptr
                         ? std::atoi(std::getenv("VEMO_SLOT_THREAD_ROUNDS")) * 5
                         : 200;
  std::atomic<bool> done{false};
  std::thread render([&] {
    std::vector<float> left(128), right(128);
    std::vector<std::vector<float>> tracks(16, std::vector<float>(128));
    std::vector<float*> outputs(static_cast<size_t>(rig.drums->getAeffect()->numOutputs));
    outputs[0] = left.data();
    outputs[1] = right.data();
    for (size_t o = 2; o < outputs.size(); ++o) outputs[o] = tracks[(o - 2) % 16].data();
    while (!done.load()) rig.drums->processReplacing(nullptr, outputs.data(), 128);
  });
  int sent = 0;
  for (int i = 0; i < rounds; ++i) {
    const int track = i % 2 == 0 ? 0 : 5;
    sent += rig.drums->previewTrack(track, 1 + i % 127) ? 1 : 0;
    rig.drums->trackSettings().set(track, Setting::TuneVelocity, 0.01f * static_cast<float>(i));
    rig.drums->trackSettingChanged(track, Setting::TuneVelocity);
    sent += rig.drums->releaseTrackPreview(track) ? 1 : 0;
    if (i % 50 == 0) {
      rig.drums->togglePlaySwitch();  // a note-off for each of the two tracks
      sent += 2;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  done = true;
  render.join();
  rig.render(256);  // whatever the last block left in the list
  EXPECT_EQ(sent, 2 * rounds + 2 * ((rounds + 49) / 50));
  EXPECT_EQ(rig.notesReceived(), sent);
  EXPECT_FALSE(rig.sent(instrument_parameter::kTuneVelocity + 5).empty());
}

}  // namespace
}  // namespace vemo::drum::testing
