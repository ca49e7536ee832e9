/*
 * Checks how SpecialFolders derives the home, data, config and default effect folders, through a
 * constructor that takes a variable lookup so each test supplies its own environment. On Windows
 * the Windows variables and the VST places are covered; elsewhere the XDG rules and the absence of
 * VST places are. The last test uses the real process environment.
 */
#include "platform/os/special_folders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/path.h"

namespace vemo::os {
namespace {

// The lambda holds its own copy of the map, so the returned object keeps working after the
// argument is gone; an absent name answers std::nullopt, as an unset variable would.
SpecialFolders withEnvironment(std::map<std::string, std::string> variables) {
  return SpecialFolders([variables](const char* name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    return found == variables.end() ? std::nullopt : std::optional(found->second);
  });
}

#if defined(_WIN32)
TEST(SpecialFolders, FollowTheWindowsVariables) {
  const SpecialFolders folders = withEnvironment({{"USERPROFILE", "C:\\Users\\ada\\"},
                                                  {"ProgramFiles", "C:\\Program Files"},
                                                  {"APPDATA", "C:\\Users\\ada\\AppData\\Roaming"}});
  // The trailing backslash of USERPROFILE is dropped from the home.
  EXPECT_EQ(folders.userHome(), "C:\\Users\\ada");
  EXPECT_EQ(folders.dataBase(), "C:\\Program Files");
  EXPECT_EQ(folders.configBase(), "C:\\Users\\ada\\AppData\\Roaming");
  // Unlike the base folders, the effect folder ends with a separator.
  EXPECT_EQ(folders.defaultEffectFolder(), "C:\\Program Files\\VSTPlugIns\\VEMO Effects\\");
  // A UNC folder is absolute; without a usable "ProgramFiles" there is no effect folder.
  EXPECT_EQ(withEnvironment({{"ProgramFiles", "\\\\server\\apps"}}).defaultEffectFolder(),
            "\\\\server\\apps\\VSTPlugIns\\VEMO Effects\\");
  // A relative ProgramFiles such as "apps" is not usable and gives an empty folder rather than a
  // relative one.
  EXPECT_EQ(withEnvironment({{"ProgramFiles", "apps"}}).defaultEffectFolder(), "");
  EXPECT_EQ(withEnvironment({}).defaultEffectFolder(), "");
}

TEST(SpecialFolders, VstPlacesFollowTheVariablesElseTheKnownFolders) {
  const SpecialFolders::VstPlaces places =
      withEnvironment(
          {{"ProgramFiles", "D:\\Apps\\"}, {"CommonProgramFiles", "D:\\Apps\\Common Files"}})
          .vstPlaces();
  EXPECT_EQ(places.programFiles, "D:\\Apps");
  EXPECT_EQ(places.commonFiles, "D:\\Apps\\Common Files");
  // Without (usable) variables: the known folders, and whatever the registry names.
  const SpecialFolders::VstPlaces system =
      withEnvironment({{"CommonProgramFiles", "Common Files"}}).vstPlaces();
  EXPECT_TRUE(isAbsolutePath(system.programFiles)) << system.programFiles;
  EXPECT_TRUE(isAbsolutePath(system.commonFiles)) << system.commonFiles;
  // The relative CommonProgramFiles value must have been replaced, not passed through.
  EXPECT_NE(system.commonFiles, "Common Files");
  EXPECT_TRUE(system.registered.empty() || isAbsolutePath(system.registered)) << system.registered;
}
#else
TEST(SpecialFolders, LinuxHasNoVstPlaces) {
  const SpecialFolders::VstPlaces places =
      withEnvironment({{"HOME", "/home/u"}, {"ProgramFiles", "/opt"}}).vstPlaces();
  // Outside Windows the VST places stay empty even when a ProgramFiles variable is set.
  EXPECT_EQ(places.programFiles, "");
  EXPECT_EQ(places.commonFiles, "");
  EXPECT_EQ(places.registered, "");
}

TEST(SpecialFolders, FollowTheXdgRules) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string home, data, config, effects;
  };
  // Each case gives the environment, then the expected home, data base, config base and effect
  // folder; trailing and doubled slashes are trimmed, so "/data//" becomes "/data".
  const Case cases[] = {
      {{{"HOME", "/home/ada"}},
       "/home/ada",
       "/home/ada/.local/share",
       "/home/ada/.config",
       "/home/ada/.vst/VEMO Effects/"},
      {{{"HOME", "/home/ada/"}, {"XDG_DATA_HOME", "/data//"}, {"XDG_CONFIG_HOME", "/cfg"}},
       "/home/ada",
       "/data",
       "/cfg",
       "/home/ada/.vst/VEMO Effects/"},
      // Relative or empty XDG values are ignored.
      {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", ""}},
       "/home/ada",
       "/home/ada/.local/share",
       "/home/ada/.config",
       "/home/ada/.vst/VEMO Effects/"},
      {{{"HOME", "/"}}, "/", "/.local/share", "/.config", "/.vst/VEMO Effects/"},
      // Without a usable home only absolute XDG values remain.
      {{{"HOME", "relative"}, {"XDG_CONFIG_HOME", "/cfg"}}, "", "", "/cfg", ""},
      {{}, "", "", "", ""},
  };
  for (const Case& c : cases) {
    const SpecialFolders folders = withEnvironment(c.environment);
    // The trace names the expected folders, so a failure shows which case it came from.
    SCOPED_TRACE(c.home + " | " + c.data + " | " + c.config);
    EXPECT_EQ(folders.userHome(), c.home);
    EXPECT_EQ(folders.dataBase(), c.data);
    EXPECT_EQ(folders.configBase(), c.config);
    EXPECT_EQ(folders.defaultEffectFolder(), c.effects);
  }
}

#endif

TEST(SpecialFolders, SystemEnvironmentAlwaysFindsAHome) {
  // The default constructor reads the process environment; only a non-empty absolute home is
  // required, whatever the machine.
  const std::string home = SpecialFolders().userHome();
  ASSERT_FALSE(home.empty());
  EXPECT_TRUE(isAbsolutePath(home)) << home;
}

}  // namespace
}  // namespace vemo::os
