// The user's standard folders: on Linux resolved from the environment the XDG
// way; on Windows from the environment ("USERPROFILE", "ProgramFiles",
// "APPDATA") or else the known-folder API. The environment lookup is injected
// so tests can fake it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vemo::os {

// Answers the value of an environment variable, or nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment. "HOME" falls back to the user database when the
// variable is unset or empty.
EnvironmentLookup systemEnvironment();

class SpecialFolders {
 public:
  explicit SpecialFolders(EnvironmentLookup environment = systemEnvironment());

  // Folders without a trailing separator, or empty when they cannot be known.
  // A relative path in a variable is ignored, as the XDG rules say.
  // Linux: $HOME; $XDG_DATA_HOME, else ~/.local/share (the base of the
  // application folder); $XDG_CONFIG_HOME, else ~/.config.
  // Windows: the profile folder; the Program Files folder; the roaming
  // application data folder.
  std::string userHome() const;
  std::string dataBase() const;
  std::string configBase() const;

  // Where the effects are installed (ends with a separator): on Linux
  // ~/.vst/VEMO Effects/, where Linux hosts also look, empty when the home
  // folder is unknown; on Windows %ProgramFiles%\VSTPlugIns\VEMO Effects\,
  // empty when the variable is missing.
  std::string defaultEffectFolder() const;

  // What the system says about where VST 2 libraries are installed. On
  // Windows: the Program Files folder of this process's width and its Common
  // Files folder ("ProgramFiles" and "CommonProgramFiles" when absolute, else
  // the known-folder API), and the folder named by the machine-wide registry
  // value HKEY_LOCAL_MACHINE\SOFTWARE\VST "VSTPluginsPath" (administrators
  // alone may write it). Linux has none of these: every field stays empty.
  struct VstPlaces {
    std::string programFiles;  // without a trailing separator
    std::string commonFiles;
    std::string registered;  // absolute, or empty
  };
  VstPlaces vstPlaces() const;

 private:
  std::string absoluteVariable(const char* name) const;
  std::string underHome(const char* relative) const;

  EnvironmentLookup environment_;
};

}  // namespace vemo::os
