/*
 * Reads and writes DrumSettings in a settings store under kSettingsKey. Both directions walk the
 * same name-to-field lists, and a generic lambda picks a string or dword access from each field's
 * type, so every name keeps one type both ways. The companion list is visited only for the
 * companion host. Reading then resets out-of-range numbers to their defaults and fills empty paths
 * under the application folder. Writing adds "PluginName", whose absence marks the first run, and
 * two MIDI keys that are never read back.
 */
#include "drum/engine/drum_settings.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <type_traits>

#include "common/path.h"
#include "platform/os/settings_store.h"
#include "platform/os/special_folders.h"

namespace vemo::drum {
namespace {

// A text value as a 256-byte buffer holds it: longer values are unreadable.
void readText(const os::SettingsStore& store, const char* name, std::string& value) {
  // A missing value, or one longer than 255 characters, leaves the field at its default.
  std::optional<std::string> text = store.readString(kSettingsKey, name);
  if (text && text->size() <= kMaxSettingTextLength) value = std::move(*text);
}

void readNumber(const os::SettingsStore& store, const char* name, int& value) {
  if (std::optional<uint32_t> number = store.readDword(kSettingsKey, name)) {
    // The cast back to int undoes writeNumber's cast, so a stored -1 (written as 0xFFFFFFFF) reads
    // as -1.
    value = static_cast<int>(*number);
  }
}

void writeText(os::SettingsStore& store, const char* name, const std::string& value) {
  store.writeString(kSettingsKey, name, value);
}

void writeNumber(os::SettingsStore& store, const char* name, int value) {
  store.writeDword(kSettingsKey, name, static_cast<uint32_t>(value));
}

// The text and number values that every host reads and writes, by name.
template <typename Visit>
void forEachCommonValue(DrumSettings& s, Visit&& visit) {
  // The visitor gets non-const references so one list can fill fields on read and supply them on
  // write.
  visit("CurrentProgram", s.currentProgram);
  visit("MasterLevel", s.masterLevel);
  visit("DrumKitFile", s.drumKitFile);
  visit("PatternFile", s.patternFile);
  visit("PatternSetFile", s.patternSetFile);
  visit("ProgramFile", s.programFile);
  visit("EffectPath", s.effectPath);
  visit("LoadEffectPath", s.loadEffectPath);
  visit("ExportAudioFilePath", s.exportAudioFilePath);
  visit("ExportMidiFilePath", s.exportMidiFilePath);
  visit("SavePatternFile", s.savePatternFile);
  visit("FilesPath", s.filesPath);
  visit("DrumFilesPath", s.drumFilesPath);
  visit("SynthFilesPath", s.synthFilesPath);
  visit("DrumSaveFilesPath", s.drumSaveFilesPath);
  visit("Autoscroll", s.autoscroll);
  visit("Tooltips", s.tooltips);
  visit("ReceiveMidiChannel", s.receiveMidiChannel);
  visit("EnableMidiProgramChange", s.enableMidiProgramChange);
  visit("KnobBehaviorMode", s.knobBehaviorMode);
  visit("StepAndVumeter", s.stepAndVumeter);
  visit("ChannelNumber", s.channelNumber);
}

template <typename Visit>
void forEachCompanionValue(DrumSettings& s, Visit&& visit) {
  visit("AudioDevice", s.audioDevice);
  visit("MidiDevice", s.midiDevice);
  visit("SampleRate", s.sampleRate);
  visit("BufferSize", s.bufferSize);
}

// One name per track slot, "TrackKey0" up to kMaxTracks - 1.
std::string trackKeyName(int i) { return "TrackKey" + std::to_string(i); }

// A stored number outside the values its setting can take gets the default:
// a value with a good checksum may still have been written by another
// version or by hand, and each of these indexes something or filters MIDI.
void holdToRange(int& value, int lowest, int highest, int fallback) {
  // For example, masterLevel 200 against 0..127 becomes its default 127.
  if (value < lowest || value > highest) value = fallback;
}

void holdToChoices(int& value, std::initializer_list<int> choices, int fallback) {
  // Only exact members pass: bufferSize 100 becomes the default 1024.
  if (std::find(choices.begin(), choices.end(), value) == choices.end()) value = fallback;
}

}  // namespace

void holdToRanges(DrumSettings& s) {
  // Fallbacks come from a default-constructed DrumSettings, so they always match the member
  // initialisers.
  const DrumSettings defaults;
  holdToChoices(s.sampleRate, {44100, 48000, 88200, 96000}, defaults.sampleRate);
  holdToChoices(s.bufferSize, {32, 64, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048},
                defaults.bufferSize);
  // The program list is known only later (see VemoDrums): here it is an index.
  holdToRange(s.currentProgram, 0, std::numeric_limits<int>::max(), defaults.currentProgram);
  holdToRange(s.masterLevel, 0, 127, defaults.masterLevel);
  holdToRange(s.autoscroll, 0, 1, defaults.autoscroll);
  holdToRange(s.tooltips, 0, std::numeric_limits<int>::max(), defaults.tooltips);
  holdToRange(s.receiveMidiChannel, -1, 16, defaults.receiveMidiChannel);
  holdToRange(s.enableMidiProgramChange, 0, 1, defaults.enableMidiProgramChange);
  holdToRange(s.knobBehaviorMode, 0, 2, defaults.knobBehaviorMode);
  holdToRange(s.stepAndVumeter, 0, 1, defaults.stepAndVumeter);
  // Only the two track-count modes exist; anything else would index past
  // the per-track arrays.
  holdToChoices(s.channelNumber, {8, 12}, defaults.channelNumber);
  for (size_t i = 0; i < s.trackKeys.size(); ++i) {
    // Each key falls back to its own default, 36 + i: TrackKey3 becomes 39.
    holdToRange(s.trackKeys[i], 0, 127, defaults.trackKeys[i]);
  }
}

std::string applicationFolder(const DrumSettings& settings, const os::SpecialFolders& folders) {
  // A user-set folder wins, with trailing separators stripped so later joins do not double them.
  if (!settings.filesPath.empty())
    return std::string(withoutTrailingSeparators(settings.filesPath));
  return joinLocalPath(folders.dataBase(), std::string("VEMO Studio/") + kDisplayName);
}

void applyDefaultPaths(const os::SpecialFolders& folders, DrumSettings& settings) {
  const std::string app = applicationFolder(settings, folders);
  // Only empty values are filled, so stored paths are never replaced.
  const auto fill = [&](std::string& value, std::string_view relative) {
    if (value.empty()) value = joinLocalPath(app, relative);
  };
  fill(settings.programFile, "Programs/PulsorRand.fxp");
  fill(settings.drumKitFile, "Drum Kits/PulsorRand.drs");
  fill(settings.patternSetFile, "Patterns/Pulsorstyle.ptn");
  fill(settings.synthFilesPath, "SynthSounds/Synth/");
  fill(settings.drumFilesPath, "Samples/");
  fill(settings.drumSaveFilesPath, "Samples/");
  // The folder default can itself be empty, hence the check below.
  if (settings.effectPath.empty()) settings.effectPath = folders.defaultEffectFolder();
  // The empty check keeps back() off an empty string. ".../VEMO Effects" becomes ".../VEMO
  // Effects/".
  if (!settings.effectPath.empty() && !isLocalSeparator(settings.effectPath.back())) {
    settings.effectPath += kLocalSeparator;
  }
}

bool readDrumSettings(const os::SettingsStore& store, const os::SpecialFolders& folders,
                      bool companionHost, DrumSettings& settings) {
  const auto read = [&](const char* name, auto& value) {
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
      readText(store, name, value);
    } else {
      readNumber(store, name, value);
    }
  };
  // Checked before any value is read. Nothing here writes "PluginName"; only writeDrumSettings
  // does.
  const bool firstRun = !store.readString(kSettingsKey, "PluginName").has_value();
  // Under other hosts the four companion values keep their defaults.
  if (companionHost) forEachCompanionValue(settings, read);
  forEachCommonValue(settings, read);
  // Track keys are read separately because their names are built per index.
  for (int i = 0; i < kMaxTracks; ++i) {
    readNumber(store, trackKeyName(i).c_str(), settings.trackKeys[static_cast<size_t>(i)]);
  }
  // Ranges are held only after every read, so no stored out-of-range number reaches the caller.
  // Paths come last because they depend on the read "FilesPath".
  holdToRanges(settings);
  applyDefaultPaths(folders, settings);
  return firstRun;
}

void writeDrumSettings(os::SettingsStore& store, bool companionHost, const DrumSettings& settings) {
  // A mutable copy is needed because the visiting functions take a non-const DrumSettings.
  DrumSettings copy = settings;
  const auto write = [&](const char* name, auto& value) {
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
      writeText(store, name, value);
    } else {
      writeNumber(store, name, value);
    }
  };
  writeText(store, "PluginName", kEffectName);
  if (companionHost) forEachCompanionValue(copy, write);
  forEachCommonValue(copy, write);
  // These two keys are written from their defaults or caller values but never read back in
  // readDrumSettings.
  writeNumber(store, "MuteMidiKey", copy.muteMidiKey);
  writeNumber(store, "PatternTriggerMidiKey", copy.patternTriggerMidiKey);
  for (int i = 0; i < kMaxTracks; ++i) {
    writeNumber(store, trackKeyName(i).c_str(), copy.trackKeys[static_cast<size_t>(i)]);
  }
}

}  // namespace vemo::drum
