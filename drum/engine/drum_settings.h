// The drum machine's options and file locations as kept in the settings
// store under "software\PulsorDrums\Settings": every value with its type and
// default, read at construction and written at close.
//
// On Linux the application folder is "FilesPath" when set, else
// $XDG_DATA_HOME/VEMO Studio/Pulsor Drums; the effect folder defaults to
// ~/.vst/VEMO Effects/ and always ends with the separator.
#pragma once

#include <array>
#include <string>

#include "drum/engine/engine_limits.h"

namespace vemo::os {
class SettingsStore;
class SpecialFolders;
}  // namespace vemo::os

namespace vemo::drum {

inline constexpr const char* kEffectName = "PulsorDrums";
inline constexpr const char* kDisplayName = "Pulsor Drums";
inline constexpr const char* kSettingsKey = "software\\PulsorDrums\\Settings";
inline constexpr const char* kDataKey = "software\\PulsorDrums\\Data";
inline constexpr const char* kUserPresetValue = "UserPreset";

// String values longer than this are unreadable and read as empty.
inline constexpr size_t kMaxSettingTextLength = 255;

struct DrumSettings {
  // Companion host only.
  std::string audioDevice;
  std::string midiDevice;
  int sampleRate = 44100;
  int bufferSize = 1024;

  int currentProgram = 0;
  int masterLevel = 127;
  std::string drumKitFile;
  std::string patternFile;
  std::string patternSetFile;
  std::string programFile;
  std::string effectPath;
  std::string loadEffectPath;
  std::string exportAudioFilePath;
  std::string exportMidiFilePath;
  std::string savePatternFile;
  std::string filesPath;
  std::string drumFilesPath;
  std::string synthFilesPath;
  std::string drumSaveFilesPath;
  int autoscroll = 1;
  int tooltips = 0;
  int receiveMidiChannel = 0;
  int muteMidiKey = 0;             // written, not read
  int patternTriggerMidiKey = -1;  // written, not read
  int enableMidiProgramChange = 1;
  int knobBehaviorMode = 0;
  int stepAndVumeter = 1;
  int channelNumber = kDefaultTrackCount;  // 12 or 8
  std::array<int, kMaxTracks> trackKeys = defaultTrackKeys();

  static std::array<int, kMaxTracks> defaultTrackKeys() {
    std::array<int, kMaxTracks> keys{};
    for (int i = 0; i < kMaxTracks; ++i) keys[static_cast<size_t>(i)] = 36 + i;
    return keys;
  }
};

// Reads every value that is read (the four companion values only for the
// companion host), then applies the default paths. A missing or unreadable
// value keeps its default. Returns true on the first run (no "PluginName").
bool readDrumSettings(const os::SettingsStore& store, const os::SpecialFolders& folders,
                      bool companionHost, DrumSettings& settings);

// Gives every number outside the values its setting can take its default.
void holdToRanges(DrumSettings& settings);

// Writes every value, "PluginName" included (the four companion values only
// for the companion host). A value that cannot be written is skipped.
void writeDrumSettings(os::SettingsStore& store, bool companionHost, const DrumSettings& settings);

// The application folder without a trailing separator; empty when unknown.
std::string applicationFolder(const DrumSettings& settings, const os::SpecialFolders& folders);

// Fills the path values that are still empty with their defaults and gives
// "EffectPath" its trailing separator.
void applyDefaultPaths(const os::SpecialFolders& folders, DrumSettings& settings);

}  // namespace vemo::drum
