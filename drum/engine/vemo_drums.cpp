// Construction, teardown, settings, programs and the sample rate of the drum
// machine.
#include "drum/engine/vemo_drums.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/path.h"
#include "drum/engine/companion_host.h"
#include "drum/engine/live_instances.h"
#include "drum/engine/program_file_reader.h"
#include "drum/hosting/slot_commands.h"
#include "platform/os/clock.h"
#include "platform/os/folder_listing.h"
#include "platform/os/settings_store.h"
#include "platform/os/special_folders.h"

namespace vemo::drum {
namespace {

// A folder the program list can be built from: absolute on this system, or a
// drive path as stored on Windows.
bool isAbsoluteFolder(const std::string& folder) {
  // A drive letter and colon such as "C:" counts as absolute on every system, so a folder stored
  // on Windows still gives a program list elsewhere.
  if (isAbsolutePath(folder)) return true;
  return folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) != 0 &&
         folder[1] == ':';
}

}  // namespace

// The member initialisers rely on declaration order: services_ exists before editLock_ and
// effectSlots_ read its clock, and slotGate_ exists before effectSlots_ takes it.
VemoDrums::VemoDrums(vst::audioMasterCallback host, DrumServices services, OutputMode build)
    : AudioEffectX(host, 0, kParameterCount),
      services_(std::move(services)),
      editLock_(*services_.clock),
      effectSlots_(slotGate_, *services_.clock) {
  // With no reader given, loadProgram reads through the .fxp reader.
  if (services_.programFiles == nullptr) services_.programFiles = &fxpProgramFileReader();
  sampleRate = 44100.0f;
  blockSize = 1024;

  // Identity and outputs.
  companionHost_ = getMasterVersion() == kCompanionHostVersion;
  multiOutput_ = build == OutputMode::MultiOutput && !companionHost_;
  setUniqueID(multiOutput_ ? kMultiOutputUniqueId : kStereoUniqueId);
  setEffectVersion(1);
  isSynth(true);

  // Settings.
  if (services_.settings) {
    firstRun_ = readDrumSettings(*services_.settings, services_.folders, companionHost_, settings_);
  } else {
    applyDefaultPaths(services_.folders, settings_);
  }
  // Both counts start from the stored one; setPendingTrackCount changes only the pending count,
  // which close stores for the next construction.
  trackCount_ = pendingTrackCount_ = settings_.channelNumber;
  masterLevel_ = static_cast<float>(settings_.masterLevel);
  midi_.receiveChannel = settings_.receiveMidiChannel;
  midi_.enableProgramChange = settings_.enableMidiProgramChange;
  for (int i = 0; i < kMaxTracks; ++i) {
    midi_.trackKeys[i] = static_cast<float>(settings_.trackKeys[static_cast<size_t>(i)]);
  }

  setNumInputs(0);
  // The multi-output build has six outputs beyond the tracks: 12 tracks give 18, and kMaxTracks
  // tracks give kMaxOutputs.
  setNumOutputs(multiOutput_ ? trackCount_ + 6 : 2);
  canProcessReplacing(true);
  hasEditor(false);  // no editor window in this build
  programsAreChunks(true);

  // The folders hosted effects may be loaded from (before any state is restored).
  EffectFolders effectFolders;
  effectFolders.effectFolder = settings_.effectPath;
  effectFolders.standardFolders = standardVstFolders(os::systemEnvironment(), services_.folders);
  // The hand-chosen libraries are read back from the settings store, so a restored chunk naming
  // one of them may load it.
  effectFolders.handChosen = handChosenEffects();
  effectSlots_.setFolders(std::move(effectFolders));

  // Defaults come first, so that a restored state or a loaded program overwrites them and a
  // refused one leaves them in place.
  buildEngineDefaults();
  restoreOrLoadProgram();
  // The program number indexes the program list.
  {
    const int programs = static_cast<int>(programList().size());
    std::lock_guard<std::mutex> lock(settingsMutex_);
    // The stored number may outlast the folder's files: with 3 files, program 5 becomes 0, and
    // with no absolute folder the list is empty and every non-negative number becomes 0.
    if (settings_.currentProgram >= programs) settings_.currentProgram = 0;
  }

  // The program timer walks the instances from now on.
  if (services_.instances != nullptr) services_.instances->add(this);
}

VemoDrums::~VemoDrums() {
  // Removed from the instance list first, so the program timer no longer reaches the instance
  // during teardown.
  if (services_.instances != nullptr) services_.instances->remove(this);
  editLock_.raise();  // not lowered: nothing renders from here on
  // effectSlots_ unloads the hosted plug-ins.
}

void VemoDrums::buildEngineDefaults() {
  levelTable_ = buildMasterLevelTable();
  // Every voice and every track's settings are reset, but only the tracks in use are refreshed and
  // get equaliser coefficients below.
  for (int t = 0; t < kMaxTracks; ++t) {
    voices_[t].track = t;
    tracks_.resetTrack(t);
  }
  // The sequencer: its store at the full reset, its clock in the host's mode.
  patterns_.trackCount = trackCount_;
  resetSequencerState(patterns_, trackRanges_);
  clock_.setCompanionHost(companionHost_);
  masterEq_.reset();
  eq_.resetMaster();
  for (int band = 0; band < kEqBands; ++band) {
    eq_.applyBandNow(-1, band, masterEq_, static_cast<float>(sampleRateInt()));
  }
  // Nothing renders yet: the tracks are refreshed without the edit lock.
  for (int t = 0; t < trackCount_; ++t) {
    refreshTrack(t);
    eq_.resetTrack(t);
    for (int band = 0; band < kEqBands; ++band) {
      eq_.applyBandNow(t, band, tracks_.eq[t], static_cast<float>(sampleRateInt()));
    }
  }
}

void VemoDrums::restoreOrLoadProgram() {
  bool presetStored = false;
  // With a stored state on a later run nothing more happens, even if restoreState refused it; on
  // the first run, or with no stored state, the program named in the settings is also loaded when
  // its file is in the list.
  if (services_.settings && services_.settings->keyHasValues(kDataKey)) {
    std::optional<std::vector<uint8_t>> preset =
        services_.settings->readBinary(kDataKey, kUserPresetValue);
    // An empty stored value counts as no state.
    if (preset && !preset->empty()) {
      presetStored = true;
      restoreState(*preset);
    }
  }
  // A stored state that the chunk reader refuses leaves the defaults, except
  // on the first run.
  if (!firstRun_ && presetStored) return;
  std::string programFile;
  {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    programFile = settings_.programFile;
  }
  const std::vector<std::string> list = programList();
  // Matched by file name within the listing of the program file's folder; no match loads nothing
  // and keeps what is there.
  const auto entry = std::find(list.begin(), list.end(), fileName(programFile));
  if (entry != list.end()) loadProgram(static_cast<int>(entry - list.begin()));
  updateDisplay();
}

void VemoDrums::close() {
  // A second close does nothing, so settings and state are written once.
  if (closed_) return;
  closed_ = true;
  if (services_.settings) {
    DrumSettings settings = settingsSnapshot();
    writeDrumSettings(*services_.settings, companionHost_, settings);
    void* chunk = nullptr;
    const int32_t size = getChunk(&chunk, true);
    // An empty state never replaces a stored one.
    if (size > 0 && chunk != nullptr) {
      services_.settings->writeBinary(
          kDataKey, kUserPresetValue,
          {static_cast<const uint8_t*>(chunk), static_cast<size_t>(size)});
    }
  }
  editLock_.raise();  // not lowered: the instance is going away
}

DrumSettings VemoDrums::settingsSnapshot() const {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  DrumSettings copy = settings_;
  copy.channelNumber = pendingTrackCount_;
  // The live values that the render and the user-interface thread change are copied in; the master
  // level is truncated and clamped, e.g. 100.7 gives 100.
  copy.masterLevel = std::clamp(static_cast<int>(masterLevel_.load()), 0, 127);
  copy.receiveMidiChannel = midi_.receiveChannel;
  copy.enableMidiProgramChange = midi_.enableProgramChange;
  copy.muteMidiKey = midi_.muteMidiKey;
  copy.patternTriggerMidiKey = midi_.patternTriggerKey;
  for (int i = 0; i < kMaxTracks; ++i) {
    copy.trackKeys[static_cast<size_t>(i)] = static_cast<int>(midi_.trackKeys[i].load());
  }
  return copy;
}

void VemoDrums::setPendingTrackCount(int count) {
  if (count == 8 || count == 12) pendingTrackCount_ = count;
}

// The range test is written negated so that NaN is refused too: every comparison with NaN is
// false.
void VemoDrums::setSampleRate(float rate) {
  // Rates that are no sample rate (zero, negative, not finite, absurd) are refused.
  if (!(rate >= 1.0f && rate <= 10'000'000.0f)) return;
  const int newRate = static_cast<int>(rate);
  // Compared in whole hertz: 44100.5 after 44100 returns here and leaves sampleRate unchanged.
  if (newRate == sampleRateInt()) return;
  // Not while a load on another thread changes the tracks' samples.
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  EditLockScope lock(editLock_);
  sampleRateInt_ = newRate;
  sampleRate = rate;
  eq_.applyPending(trackCount_);
  for (int band = 0; band < kEqBands; ++band) {
    eq_.applyBandNow(-1, band, masterEq_, static_cast<float>(newRate));
  }
  effectSlots_.setSampleRate(rate);
  for (int t = 0; t < trackCount_; ++t) {
    refreshTrack(t);
    eq_.resetTrack(t);
    for (int band = 0; band < kEqBands; ++band) {
      eq_.applyBandNow(t, band, tracks_.eq[t], static_cast<float>(newRate));
    }
  }
}

void VemoDrums::setBlockSize(int32_t size) {
  if (size < 1) return;
  blockSize = size;
  blockSizeInt_ = size;
  effectSlots_.setBlockSize(size);
}

std::vector<std::string> VemoDrums::programList() const {
  // The folder is copied under the mutex and listed after it is released, so listing files never
  // holds settingsMutex_.
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    folder = folderOf(settings_.programFile);
  }
  if (!isAbsoluteFolder(folder)) return {};
  // Program numbers are positions in this listing, so files added to or taken from the folder can
  // shift them.
  return os::listFilesWithExtension(folder, "fxp");
}

bool VemoDrums::loadProgram(int program) {
  const std::vector<std::string> list = programList();
  if (program < 0 || program >= static_cast<int>(list.size())) return false;
  // The random layers are cleared and the program number and file are set before the read, so they
  // change even when the read then fails.
  for (int t = 0; t < trackCount_; ++t) clearRandomLayer(patterns_, t);
  std::string path;
  {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    settings_.currentProgram = program;
    settings_.programFile = folderOf(settings_.programFile) + list[static_cast<size_t>(program)];
    path = settings_.programFile;
  }
  // The program file itself (header check, then the state chunk) is read by
  // the program-file reader of the files subsystem.
  if (services_.programFiles == nullptr || !services_.programFiles->readProgramFile(*this, path)) {
    return false;
  }
  // The loaded state's selected pattern plays at once.
  clock_.playPattern(patterns_, patterns_.selectedPattern());
  setSolo(-1);
  return true;
}

void VemoDrums::onTimerTick() {
  int program = 0;
  // One program per tick: three queued changes take three ticks, and a program that fails to load
  // is dropped.
  if (pendingPrograms_.pop(program)) loadProgram(program);
}

int VemoDrums::pendingProgramChanges() const { return static_cast<int>(pendingPrograms_.size()); }

int32_t VemoDrums::getProgram() {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  return settings_.currentProgram;
}

void VemoDrums::setProgram(int32_t program) { loadProgram(program); }

void VemoDrums::togglePlaySwitch() {
  patterns_.settings.playSwitch = playSwitch() ? 0 : 1;
  // Instrument notes are released as from outside the render, and every voice, in use or not, is
  // asked to stop.
  releaseInstrumentTracks(false);
  for (DrumVoice& voice : voices_) voice.requestNote(kRequestStop);
}

void VemoDrums::setSolo(int track) { soloTrack_ = track >= 0 && track < kMaxTracks ? track : -1; }

void VemoDrums::setMasterLevel(float level) {
  // Non-finite levels are ignored; 200 becomes 127 and -3 becomes 0.
  if (std::isfinite(level)) masterLevel_ = std::clamp(level, 0.0f, 127.0f);
}

std::vector<std::string> VemoDrums::handChosenEffects() const {
  std::vector<std::string> paths;
  if (!services_.settings) return paths;
  const std::optional<std::string> text =
      services_.settings->readString(kSettingsKey, kHandChosenEffectsValue);
  if (!text) return paths;
  size_t start = 0;
  while (start < text->size()) {
    // A last line without a trailing line break still ends at the text's end, and empty lines are
    // skipped: "a\n\nb" gives "a" and "b".
    const size_t end = std::min(text->find('\n', start), text->size());
    if (end > start) paths.push_back(text->substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

bool VemoDrums::loadSlotByHand(int slot, const std::string& path, std::string& reason) {
  if (slot < 0 || slot >= kSlotCount) {
    reason = "no such slot";
    return false;
  }
  // The hand-chosen list is stored one path per line, so a path with a line break could not be
  // stored as one entry.
  if (path.find('\n') != std::string::npos) {
    reason = "a library path holds no line break";
    return false;
  }
  const std::string local = path.empty() ? std::string() : normalEffectPath(path);
  const bool loaded = effectSlots_.load(slot, local, reason);
  // The switch is on only when a library actually went into the slot; an empty path turns it off.
  setSlotEnabled(slot, loaded && !local.empty());
  // A new instrument hears the values of the tracks that play it.
  if (slot == kInstrumentSlot && loaded) {
    // All kMaxTracks tracks, not only those in use, get their values forwarded.
    for (int t = 0; t < kMaxTracks; ++t) forwardTrackToInstrument(t);
  }
  if (loaded && !local.empty()) {
    // Remembered, so a chunk that names it later loads it too.
    EffectFolders folders = effectSlots_.folders();
    // A library already in the list is not added again, and the store then keeps the list as it
    // is.
    if (std::find(folders.handChosen.begin(), folders.handChosen.end(), local) ==
        folders.handChosen.end()) {
      folders.handChosen.push_back(local);
      if (services_.settings) {
        std::string text;
        for (const std::string& chosen : folders.handChosen) text += chosen + "\n";
        services_.settings->writeString(kSettingsKey, kHandChosenEffectsValue, text);
      }
      effectSlots_.setFolders(std::move(folders));
    }
  }
  return loaded;
}

intptr_t VemoDrums::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
  if (index == kSynthTrackCommand) {
    // This command needs no ptr: value is a track in use and opt its synth-sample mix, clamped so
    // that 1.5 gives 1.
    if (value < 0 || value >= trackCount_ || !std::isfinite(opt)) return 0;
    const int track = static_cast<int>(value);
    tracks_.synthSampleMix[track] = std::clamp(opt, 0.0f, 1.0f);
    tracks_.set(track, Setting::SynthOn, 1.0f);
    trackSettingChanged(track, Setting::SynthOn);
    return 1;
  }
  if (ptr == nullptr || value < 0 || value >= kSlotCount) return 0;
  const int slot = static_cast<int>(value);
  if (index == kSlotLoadCommand) {
    const char* text = static_cast<const char*>(ptr);
    std::string reason;
    // strnlen reads at most 4096 bytes, so a longer or unterminated text is cut at 4096
    // characters.
    const bool loaded = loadSlotByHand(slot, std::string(text, strnlen(text, 4096)), reason);
    if (!loaded) std::fprintf(stderr, "PulsorDrums: %s\n", reason.c_str());
    return loaded ? 1 : 0;
  }
  if (index == kSlotParamCommand) {
    int32_t parameter = 0;
    std::memcpy(&parameter, ptr, sizeof(parameter));
    CPlugin* plugin = effectSlots_.plugin(slot);
    // The parameter index must lie within the hosted plug-in's count.
    if (plugin == nullptr || parameter < 0 || parameter >= plugin->plugin().numParams()) return 0;
    if (!std::isfinite(opt)) return 0;
    plugin->plugin().setParameter(parameter, std::clamp(opt, 0.0f, 1.0f));
    return 1;
  }
  return 0;
}

void VemoDrums::setSlotEnabled(int effectSlot, bool on) {
  // Out-of-range slots are ignored; the switch is a SharedFloat of 1 or 0, so the render reads it
  // without a lock.
  if (effectSlot >= 0 && effectSlot < kEffectSlotCount) slotEnabled_[effectSlot] = on ? 1.0f : 0.0f;
}

bool VemoDrums::slotEnabled(int effectSlot) const {
  return effectSlot >= 0 && effectSlot < kEffectSlotCount && slotEnabled_[effectSlot] != 0.0f;
}

}  // namespace vemo::drum
