/*
 * Resolves the user's folders from the injected environment lookup. absoluteVariable drops unset
 * or relative values and trailing slashes, and underHome joins a relative path to the home folder,
 * so each folder either comes from its variable or falls back under the home folder.
 */
#include "platform/os/special_folders.h"

#include <utility>

#include "common/path.h"

namespace vemo::os {

SpecialFolders::SpecialFolders(EnvironmentLookup environment)
    : environment_(std::move(environment)) {}

// With no lookup function every variable reads as unset.
std::string SpecialFolders::absoluteVariable(const char* name) const {
  std::optional<std::string> value = environment_ ? environment_(name) : std::nullopt;
  if (!value || !isAbsolutePath(*value)) {
    return {};
  }
  // "/home/u//" becomes "/home/u", while "/" stays as it is.
  while (value->size() > 1 && value->back() == '/') {
    value->pop_back();
  }
  return *value;
}

std::string SpecialFolders::underHome(const char* relative) const {
  const std::string home = userHome();
  if (home.empty()) {
    return {};
  }
  // Avoids a doubled slash: home "/" gives "/.config".
  return home == "/" ? home + relative : home + "/" + relative;
}

std::string SpecialFolders::userHome() const { return absoluteVariable("HOME"); }

std::string SpecialFolders::dataBase() const {
  const std::string data = absoluteVariable("XDG_DATA_HOME");
  return data.empty() ? underHome(".local/share") : data;
}

std::string SpecialFolders::configBase() const {
  const std::string config = absoluteVariable("XDG_CONFIG_HOME");
  return config.empty() ? underHome(".config") : config;
}

std::string SpecialFolders::defaultEffectFolder() const {
  const std::string vst = underHome(".vst");
  return vst.empty() ? std::string() : vst + "/VEMO Effects/";
}

// Linux has no such places, so every field stays empty.
SpecialFolders::VstPlaces SpecialFolders::vstPlaces() const { return {}; }

}  // namespace vemo::os
