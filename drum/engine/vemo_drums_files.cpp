// Program files (.fxp) and drum kit files (.drs): saving and loading them,
// "New Program" and "New Kit", and the program-file reader the program list
// and the program timer load through.
#include <algorithm>
#include <cmath>

#include "common/path.h"
#include "drum/engine/program_file_reader.h"
#include "drum/engine/retired_samples.h"
#include "drum/engine/sample_load.h"
#include "drum/engine/vemo_drums.h"
#include "drum/files/kit_file.h"
#include "drum/files/output_file.h"
#include "drum/files/program_file.h"
#include "platform/os/file_reader.h"
#include "platform/os/message_box.h"

namespace vemo::drum {
namespace {

// Joined onto the application folder by newProgram to give the kit it loads after a reset.
constexpr const char* kDefaultKit = "Drum Kits/Default.drs";

// The only program-file reader shown: it sends each read straight to loadProgramFile, so the
// program list and the program timer load files exactly as a direct load does, message box
// included.
class FxpProgramFileReader final : public ProgramFileReader {
 public:
  bool readProgramFile(VemoDrums& drums, const std::string& path) override {
    return drums.loadProgramFile(path);
  }
};

// Turns the kit's integer tune-scale flags back into the floats applyTrackSound takes; saveKit
// made the integers, storing any non-finite flag as 0.
std::array<float, kChunkTuneScaleFlags> flagsOf(const KitTrack& track) {
  std::array<float, kChunkTuneScaleFlags> flags{};
  for (size_t f = 0; f < flags.size(); ++f) flags[f] = static_cast<float>(track.tuneScale[f]);
  return flags;
}

}  // namespace

// One function-local instance, built on the first call and shared by every caller.
ProgramFileReader& fxpProgramFileReader() {
  static FxpProgramFileReader reader;
  return reader;
}

std::string VemoDrums::applicationFolderPath() const {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  return applicationFolder(settings_, services_.folders);
}

// The state is taken as a chunk under the state lock and wrapped with the effect's unique ID and
// the file's title. A chunk size of zero or less refuses the save. The path is recorded in the
// settings only after the whole file is written, so a failed write leaves the remembered program
// file as it was.
bool VemoDrums::saveProgramFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  void* chunk = nullptr;
  const int32_t size = getChunk(&chunk, true);
  if (size <= 0) return false;
  const std::vector<uint8_t> file =
      writeProgramFile({static_cast<const uint8_t*>(chunk), static_cast<size_t>(size)},
                       getAeffect()->uniqueID, fileTitle(path));
  if (!writeWholeFile(path, file)) return false;
  std::lock_guard<std::mutex> settingsLock(settingsMutex_);
  settings_.programFile = path;
  return true;
}

bool VemoDrums::loadProgramFile(const std::string& path) {
  std::optional<std::vector<uint8_t>> file;
  // Without a file service nothing is read, and the same refusal message is shown as for an
  // unreadable file or one with no chunk.
  if (services_.files != nullptr) file = services_.files->readWholeFile(path, kMaxProgramFileSize);
  const std::optional<std::span<const uint8_t>> chunk =
      file ? programFileChunk(*file) : std::optional<std::span<const uint8_t>>();
  if (!chunk) {
    os::showMessage(kMessageTitle, programFileRefusalText(path));
    return false;
  }
  // The chunk is read into a copy first: a damaged one is refused without
  // touching the state.
  if (!restoreState(*chunk)) return false;
  std::lock_guard<std::mutex> settingsLock(settingsMutex_);
  settings_.programFile = path;
  return true;
}

bool VemoDrums::saveKit(const std::string& path) {
  KitFile kit;
  {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    // One record per track in use; tracks beyond trackCount_ are not saved.
    kit.tracks.resize(static_cast<size_t>(trackCount_));
    for (int t = 0; t < trackCount_; ++t) {
      KitTrack& record = kit.tracks[static_cast<size_t>(t)];
      record.samplePath = storedPathOf(t);
      record.values = trackValues(t);
      for (int f = 0; f < kChunkTuneScaleFlags; ++f) {
        const float flag = tracks_.tuneScale[t][f];
        record.tuneScale[static_cast<size_t>(f)] =
            std::isfinite(flag) ? static_cast<int32_t>(flag) : 0;
      }
    }
    // The hosted instrument's state; a kit without an instrument holds none.
    kit.instrumentState = effectSlots_.captureInstrument();
  }
  if (!writeWholeFile(path, writeKitFile(kit))) return false;
  std::lock_guard<std::mutex> settingsLock(settingsMutex_);
  settings_.drumKitFile = path;
  return true;
}

bool VemoDrums::loadKit(const std::string& path) {
  // The file is read and parsed before any lock is taken; each failure returns false with the
  // state untouched.
  if (services_.files == nullptr) return false;
  const std::optional<std::vector<uint8_t>> file =
      services_.files->readWholeFile(path, kMaxKitFileSize);
  if (!file) return false;
  const std::optional<KitFile> kit = readKitFile(*file);
  if (!kit) return false;
  {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    // Every sample is read and decoded before the render is kept out.
    const int records = std::min(static_cast<int>(kit->tracks.size()), trackCount_);
    SampleLoad load(samples_, services_.files);
    std::vector<PreparedSample> prepared;
    for (int t = 0; t < records; ++t) {
      prepared.push_back(prepareSample(load, kit->tracks[static_cast<size_t>(t)].samplePath));
    }
    // Declared before the edit-lock scope so that, destroyed in reverse order, it outlives the
    // lock.
    RetiredSamples unused(editLock_);  // freed after the lock is lowered
    EditLockScope editLock(editLock_);
    // The decoded samples become visible to the render only while it is kept out.
    load.publishInto(samples_);
    eq_.applyPending(trackCount_);
    for (int t = 0; t < records; ++t) {
      const KitTrack& record = kit->tracks[static_cast<size_t>(t)];
      const PreparedSample& sample = prepared[static_cast<size_t>(t)];
      applyTrackSound(t, sample.localPath, sample.sample, record.values, flagsOf(record), false);
    }
    for (int t = records; t < trackCount_; ++t) tracks_.set(t, Setting::SynthOn, 0.0f);
    // Every voice slot up to kMaxTracks, not only the tracks in use.
    for (int v = 0; v < kMaxTracks; ++v) jumpVoiceGains(v);
    unused = takeUnusedSamples();
  }
  {
    // The hosted instrument's state, into a fresh instance swapped in
    // outside the edit lock.
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    effectSlots_.restoreInstrument(kit->instrumentState);
  }
  // The kit path is recorded even though the instrument restore gives no result to check.
  std::lock_guard<std::mutex> settingsLock(settingsMutex_);
  settings_.drumKitFile = path;
  return true;
}

// Both callers hold the state lock and the edit lock around this call. Each track in use is
// returned to its defaults with no sample path, and its EQ bands are rebuilt at once at the
// current sample rate.
void VemoDrums::resetTrackSoundsInUse() {
  eq_.applyPending(trackCount_);
  for (int t = 0; t < trackCount_; ++t) {
    tracks_.resetTrack(t);
    samplePaths_[t].clear();
    attachSample(t);
    eq_.resetTrack(t);
    for (int band = 0; band < kEqBands; ++band) {
      eq_.applyBandNow(t, band, tracks_.eq[t], static_cast<float>(sampleRateInt()));
    }
    refreshTrack(t);
  }
  for (int v = 0; v < kMaxTracks; ++v) jumpVoiceGains(v);
}

void VemoDrums::newKit() {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  RetiredSamples unused(editLock_);  // freed after the lock is lowered
  EditLockScope editLock(editLock_);
  resetTrackSoundsInUse();
  unused = takeUnusedSamples();
}

void VemoDrums::newProgram() {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  // Taken before settingsMutex_ is locked below: applicationFolderPath locks that same plain
  // mutex, so calling it while holding it would deadlock.
  const std::string kit = joinLocalPath(applicationFolderPath(), kDefaultKit);
  {
    RetiredSamples unused(editLock_);  // freed after the lock is lowered
    EditLockScope editLock(editLock_);
    resetSequencerState(patterns_, trackRanges_);
    clock_.resetInternalTempo();
    resetTrackSoundsInUse();
    unused = takeUnusedSamples();
  }
  {
    std::lock_guard<std::mutex> settingsLock(settingsMutex_);
    // The default kit is recorded before loading; when loadKit fails the tracks stay reset and
    // this path remains set.
    settings_.drumKitFile = kit;
  }
  // loadKit takes stateMutex_ again, which the recursive mutex allows; its result is not checked.
  loadKit(kit);
  newPatterns(patterns_, trackRanges_);
  setTriggerMode(false);
  midi_.patternTriggerKey = -1;
  clock_.releaseTriggerKeys();
}

}  // namespace vemo::drum
