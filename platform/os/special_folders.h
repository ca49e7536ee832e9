// The user's standard folders, resolved from the environment the XDG way.
// The environment lookup is injected so tests can fake it.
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

  // Folders without a trailing '/', or empty when they cannot be known. A
  // relative path in $HOME or an XDG variable is ignored, as the XDG rules say.
  std::string userHome() const;    // $HOME
  std::string dataBase() const;    // $XDG_DATA_HOME, else ~/.local/share
  std::string configBase() const;  // $XDG_CONFIG_HOME, else ~/.config

  // ~/.vst/VEMO Effects/ (ends with '/'), where Linux hosts also look for the
  // effects; empty when the home folder is unknown.
  std::string defaultEffectFolder() const;

 private:
  std::string absoluteVariable(const char* name) const;
  std::string underHome(const char* relative) const;

  EnvironmentLookup environment_;
};

}  // namespace vemo::os
