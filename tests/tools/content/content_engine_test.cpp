// The factory content in the drum machine's engine, on a machine where it
// is installed: each kit gives every track its sample from the application
// folder with its mix, and each program is exactly the state the engine
// itself saves after loading it (so the files are as the product makes them).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drum/engine/program_file_reader.h"
#include "drum/engine/vemo_drums.h"
#include "drum/files/kit_file.h"
#include "drum/files/program_chunk.h"
#include "drum/files/program_file.h"
#include "platform/os/clock.h"
#include "platform/os/file_reader.h"
#include "platform/os/memory_settings_store.h"
#include "tests/support/scratch_user.h"
#include "tools/vemo-content/content_folder.h"
#include "tools/vemo-content/factory_kit.h"

namespace {

namespace fs = std::filesystem;
using namespace vemo;

// Host callback given to the engine: it answers only the version query, with a fixed number, and
// returns 0 for every other opcode.
intptr_t hostCallback(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == vst::audioMasterVersion ? 2400 : 0;
}

// Reads a whole file through the platform's file reader; a file that cannot be read gives an empty
// vector instead of an error, so the caller's own assertions report it.
std::vector<uint8_t> fileBytes(const fs::path& path) {
  return os::systemFileReader().readWholeFile(path.string()).value_or(std::vector<uint8_t>{});
}

// The factory content is written once for the whole suite, and each case gets a fresh engine whose
// folders, settings, files and clock are set up to find that content as an installed copy.
class ContentInEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps suites run in parallel processes apart, and remove_all
    // clears whatever an earlier run with the same id left behind.
    base_ = fs::path(testing::TempDir()) / ("vemo-content-engine-" + std::to_string(getpid()));
    fs::remove_all(base_);
    application_ = base_ / "data" / "VEMO Studio" / "Pulsor Drums";
    // The report is only stored here; SetUp asserts it, so every case fails with the tool's error
    // message when writing the content failed.
    report_ = content::writeFactoryContent(VEMO_GROOVES, application_);
  }
  static void TearDownTestSuite() { fs::remove_all(base_); }

  void SetUp() override {
    ASSERT_TRUE(report_.ok()) << report_.error;
    drum::DrumServices services;
    // An in-memory settings store, so the engine neither reads nor writes settings outside the
    // test.
    services.settings = std::make_shared<os::MemorySettingsStore>();
    services.files = &os::systemFileReader();
    services.clock = &os::systemClock();
    services.programFiles = &drum::fxpProgramFileReader();
    // A user of the suite's own whose application data folder's base is
    // base_/data, named by this system's variables.
    const std::vector<support::EnvironmentSetting> settings =
        support::ScratchUser::environmentFor(base_);
    // The pairs are copied into a map that the lambda captures by value, so lookups stay valid
    // after SetUp returns and the settings vector is gone.
    const std::map<std::string, std::string> environment(settings.begin(), settings.end());
    services.folders =
        os::SpecialFolders([environment](const char* name) -> std::optional<std::string> {
          const auto found = environment.find(name);
          if (found == environment.end()) return std::nullopt;
          return found->second;
        });
    drums_ = std::make_unique<drum::VemoDrums>(&hostCallback, std::move(services),
                                               drum::OutputMode::Stereo);
    // Every expected path below is built from application_, so the engine must resolve exactly
    // that folder from the environment or the comparisons would be against another place.
    ASSERT_EQ(drums_->applicationFolderPath(), application_.string());
  }

  static fs::path base_;
  static fs::path application_;
  static content::ContentReport report_;
  std::unique_ptr<drum::VemoDrums> drums_;
};

fs::path ContentInEngine::base_;
fs::path ContentInEngine::application_;
content::ContentReport ContentInEngine::report_;

// Loads each factory kit from its installed .drs file, then checks per track the sample path, that
// a sample was loaded, and four mix settings against the kit the content tool builds from the same
// design.
TEST_F(ContentInEngine, KitsGiveEveryTrackItsSampleAndMix) {
  for (const content::KitDesign& design : content::kFactoryKits) {
    SCOPED_TRACE(std::string(design.name));
    const fs::path path = application_ / "Drum Kits" / (std::string(design.name) + ".drs");
    ASSERT_TRUE(drums_->loadKit(path.string()));
    const drum::KitFile kit = content::buildKit(design);
    for (int t = 0; t < content::kKitTracks; ++t) {
      const std::string sound(content::kTrackSounds[static_cast<size_t>(t)]);
      EXPECT_EQ(drums_->trackSamplePath(t), (application_ / "Samples" / (sound + ".wav")).string());
      // A negative sampleIndex means the track's voice has no loaded sample.
      EXPECT_GE(drums_->voice(t).sampleIndex, 0) << sound << " has no sample";
      for (const auto& [setting, value] : {std::pair{drum::Setting::Level, drum::kValueLevel},
                                           std::pair{drum::Setting::Pan, drum::kValuePan},
                                           std::pair{drum::Setting::Tune, drum::kValueTune},
                                           std::pair{drum::Setting::Choke, drum::kValueChoke}}) {
        EXPECT_FLOAT_EQ(drums_->trackSettings().get(t, setting),
                        kit.tracks[static_cast<size_t>(t)].values[value])
            << sound;
      }
    }
    // Exactly one loaded sample per track: loading the kit leaves no extra samples behind.
    EXPECT_EQ(drums_->samples().size(), static_cast<size_t>(content::kKitTracks));
  }
}

// Each installed program is loaded into the engine, then the engine's own saved chunk must equal,
// byte for byte, the chunk stored inside the file.
TEST_F(ContentInEngine, ProgramsAreTheStateTheEngineSavesAfterLoadingThem) {
  for (const auto& entry : fs::directory_iterator(application_ / "Programs")) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<uint8_t> file = fileBytes(entry.path());
    const auto chunk = drum::programFileChunk(file);
    ASSERT_TRUE(chunk.has_value());
    ASSERT_TRUE(drums_->loadProgramFile(entry.path().string()));
    void* data = nullptr;
    // getChunk points data at the engine's chunk bytes and returns their count; they are copied
    // into saved straight away, before anything else uses the engine.
    const int32_t size = drums_->getChunk(&data, true);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> saved(static_cast<const uint8_t*>(data),
                                     static_cast<const uint8_t*>(data) + size);
    EXPECT_EQ(saved, std::vector<uint8_t>(chunk->begin(), chunk->end()));
  }
}

}  // namespace
