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
#include "platform/os/shared_library.h"
#include "tests/support/temporary_folder.h"

namespace vemo::drum::testing {

namespace fs = std::filesystem;

// The build folder, absolute as this system writes it (on Windows a drive
// path: a path starting with '/' is another system's there).
inline std::string buildDir() {
  const char* dir = std::getenv("VEMO_BUILD_DIR");
  return std::filesystem::absolute(dir != nullptr ? dir : VEMO_BUILD_DIR_DEFAULT)
      .lexically_normal()
      .string();
}

// The file name of a library on this system: "Gain.so", "Gain.dll".
inline std::string libraryFile(const std::string& name) {
  return name + std::string(os::SharedLibrary::extension());
}

inline std::string testPlugin(const std::string& name) {
  return (fs::path(buildDir()) / "tests" / "plugins" / libraryFile(name)).string();
}

// A sample file the rig holds in memory, at an absolute path of this system.
#if defined(_WIN32)
inline const std::string kBurstSample = "C:\\kit\\burst.wav";
#else
inline const std::string kBurstSample = "/kit/burst.wav";
#endif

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
    giveSample(0, kBurstSample, drumFrames(7, 20000));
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
