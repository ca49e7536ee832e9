// A drum machine with an effect folder of its own on disk, and the plug-ins
// the slot tests host: ours from the build (installed into that folder as a
// user installs them) and Debian's where installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../engine/state_test_song.h"
#include "drum/engine/companion_host.h"
#include "drum/hosting/effect_slots.h"
#include "tests/support/temporary_folder.h"

namespace vemo::drum::testing {

namespace fs = std::filesystem;

inline std::string buildDir() {
  const char* dir = std::getenv("VEMO_BUILD_DIR");
  return dir != nullptr ? dir : VEMO_BUILD_DIR_DEFAULT;
}

inline std::string testPlugin(const std::string& name) {
  return buildDir() + "/tests/plugins/" + name + ".so";
}

// A folder that goes away with the test.
class TempFolder : public support::TemporaryFolder {
 public:
  TempFolder() : support::TemporaryFolder("vemo-slots") {}
};

class SlotRig : public DrumRig {
 public:
  // effectFolder: "EffectPath" of this machine.
  // companion: the host answers as the companion host.
  explicit SlotRig(const fs::path& effectFolder, bool companion = false) {
    if (companion) TestHost::version = kCompanionHostVersion;
    store->writeString(kSettingsKey, "EffectPath", effectFolder.string());
    build();
    reasons.clear();
    drums->effectSlots().setReporter([this](const std::string& text) { reasons.push_back(text); });
  }

  EffectSlots& slots() { return drums->effectSlots(); }

  // Track 0 plays a noise burst into both sends.
  void playBurst() {
    giveSample(0, "/kit/burst.wav", drumFrames(7, 20000));
    drums->trackSettings().set(0, Setting::Send1, 0.8f);
    drums->trackSettings().set(0, Setting::Send2, 0.6f);
    drums->trackSettingChanged(0, Setting::Send1);
    drums->trackSettingChanged(0, Setting::Send2);
  }

  std::vector<std::vector<float>> renderFromStart(int frames, int blockSize = 256) {
    TestHost::time.samplePos = 0.0;
    midi(0, 0x90, 36, 120);
    return render(frames, blockSize);
  }

  std::vector<std::string> reasons;
};

// Copies a built library into a folder under the given name.
inline fs::path install(const std::string& from, const fs::path& folder, const std::string& name) {
  fs::create_directories(folder);
  const fs::path to = folder / name;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  return to;
}

}  // namespace vemo::drum::testing
