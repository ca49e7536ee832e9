// The slots under two threads, as a host runs them: one thread renders
// without pause while another loads, empties, captures and restores plug-ins.
// Meant to run under ThreadSanitizer (ctest label "tsan"); in other builds it
// still checks that the output stays finite and that no program stepping of
// a state capture is heard.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drum/engine/vemo_drums.h"
#include "drum/hosting/effect_slots.h"
#include "platform/os/clock.h"
#include "platform/os/file_reader.h"
#include "platform/os/memory_settings_store.h"
#include "platform/os/shared_library.h"
#include "tests/support/temporary_folder.h"

namespace vemo::drum {
namespace {

namespace fs = std::filesystem;

// Appends the extension this system gives shared libraries, so the test names its plug-in files
// the same way on every platform.
std::string libraryFile(const std::string& name) {
  return name + std::string(os::SharedLibrary::extension());
}

// Finds a built test plug-in in tests/plugins under VEMO_BUILD_DIR, or under the compiled-in
// default when that variable is unset; the path is used as given, not made absolute.
std::string testPlugin(const std::string& name) {
  const char* dir = std::getenv("VEMO_BUILD_DIR");
  return (fs::path(dir != nullptr ? dir : VEMO_BUILD_DIR_DEFAULT) / "tests" / "plugins" /
          libraryFile(name))
      .string();
}

// The main thread fills it before the render thread starts; from then on only the render thread
// moves samplePos on, one block at a time.
vst::VstTimeInfo hostTime{};  // written and read on the render thread only

// Answers two requests only, a fixed version and the address of hostTime, so the machine reads the
// transport this test sets; every other opcode gets 0.
intptr_t hostCallback(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == vst::audioMasterVersion) return 2400;
  if (opcode == vst::audioMasterGetTime) return reinterpret_cast<intptr_t>(&hostTime);
  return 0;
}

// Every read returns no data, so any file the machine asks the file service for counts as missing.
class NoFiles : public os::FileReader {
 public:
  std::optional<std::vector<uint8_t>> readWholeFile(const std::string&, size_t) const override {
    return std::nullopt;
  }
};

TEST(SlotThreads, LoadEmptyCaptureAndRestoreWhileTheRenderRuns) {
  const support::TemporaryFolder folder("vemo-slot-threads");
  const fs::path& effects = folder.path();
  const std::string gain = (effects / libraryFile("Gain")).string();
  const std::string probe = (effects / libraryFile("Probe")).string();
  fs::copy_file(testPlugin("VemoTestGain"), gain);
  fs::copy_file(testPlugin("VemoSlotProbe"), probe);

  auto store = std::make_shared<os::MemorySettingsStore>();
  store->writeString(kSettingsKey, "EffectPath", effects.string());
  NoFiles files;
  DrumServices services;
  services.settings = store;
  services.files = &files;
  services.clock = &os::systemClock();
  // Only HOME gets an answer, a path not expected to exist; every other name is unknown.
  services.folders = os::SpecialFolders([](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "HOME") return std::string("/nonexistent-home");
    return std::nullopt;
  });
  hostTime = vst::VstTimeInfo{};
  hostTime.sampleRate = 44100.0;
  hostTime.tempo = 120.0;
  hostTime.flags = vst::kVstTransportPlaying | vst::kVstTempoValid;
  auto drums = std::make_unique<VemoDrums>(&hostCallback, std::move(services), OutputMode::Stereo);
  vst::AEffect* effect = drums->getAeffect();

  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  std::atomic<long> blocks{0};
  // Renders 256-frame blocks back to back until stop is set, moving the transport on by each
  // block; finite drops to false on any NaN or infinite sample, and blocks shows that at least one
  // block ran.
  std::thread render([&] {
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    while (!stop.load()) {
      effect->processReplacing(effect, nullptr, outputs, 256);
      hostTime.samplePos += 256;
      for (int i = 0; i < 256; ++i) {
        if (!std::isfinite(left[static_cast<size_t>(i)]) ||
            !std::isfinite(right[static_cast<size_t>(i)]))
          finite = false;
      }
      blocks.fetch_add(1);
    }
  });

  std::string reason;
  // atoi turns an unreadable VEMO_SLOT_THREAD_ROUNDS into 0, which runs no rounds at all.
  const int rounds = std::getenv("VEMO_SLOT_THREAD_ROUNDS")
                         ? std::atoi(std::getenv("VEMO_SLOT_THREAD_ROUNDS"))
                         : 40;
  for (int round = 0; round < rounds; ++round) {
    // Each round loads gain or probe by turn into one slot and probe into the next, the next slot
    // wrapping to 0 after the last.
    const int slot = round % kEffectSlotCount;
    ASSERT_TRUE(drums->loadSlotByHand(slot, round % 2 == 0 ? gain : probe, reason)) << reason;
    ASSERT_TRUE(drums->loadSlotByHand((slot + 1) % kEffectSlotCount, probe, reason)) << reason;
    // The probes are heard on program 2 from now on; a capture steps them
    // through 0..2 while the render runs.
    std::vector<CPlugin*> probes;
    // Matches by path, so probes left in slots from earlier rounds are set to program 2 as well.
    for (int k = 0; k < kEffectSlotCount; ++k) {
      CPlugin* plugin = drums->effectSlots().plugin(k);
      if (plugin == nullptr || plugin->path() != probe) continue;
      plugin->plugin().setProgram(2);
      plugin->plugin().dispatch(vst::effVendorSpecific, vst::fourCharCode("home"), 2);
      probes.push_back(plugin);
    }
    // The capture runs on this thread while blocks keep rendering; its bytes are copied into chunk
    // before any slot is emptied or the state is restored.
    void* data = nullptr;
    const int32_t size =
        static_cast<int32_t>(effect->dispatcher(effect, vst::effGetChunk, 0, 0, &data, 0.0f));
    ASSERT_GT(size, 0);
    for (CPlugin* plugin : probes) {
      EXPECT_EQ(plugin->plugin().getParameter(105), 0.0f) << "program stepping was heard";
    }
    std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // Every third round empties the slot two past this one, so the restore must refill a slot
    // emptied after the capture; this load's result is not checked.
    if (round % 3 == 0) drums->loadSlotByHand((slot + 2) % kEffectSlotCount, "", reason);
    ASSERT_EQ(effect->dispatcher(effect, vst::effSetChunk, 0, size, chunk.data(), 0.0f), 1);
  }
  stop = true;
  render.join();
  EXPECT_TRUE(finite.load());
  EXPECT_GT(blocks.load(), 0);
  // The render thread has already been joined, so no block runs while the machine is destroyed.
  drums.reset();
}

}  // namespace
}  // namespace vemo::drum
