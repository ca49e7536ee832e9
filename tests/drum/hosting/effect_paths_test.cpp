// Stored library paths as local files, and which of them may be loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drum/hosting/effect_paths.h"

namespace vemo::drum {
namespace {

#if !defined(_WIN32)  // Linux paths; Windows has its own cases below

// Ends with a separator, and the expected results are this folder followed directly by the
// relative part.
const std::string kFolder = "/home/u/.vst/VEMO Effects/";

TEST(EffectPaths, StoredPathsBecomeLibrariesOfThisSystem) {
  const struct {
    const char* stored;
    const char* local;
  } cases[] = {
      {"", ""},
      {"Reverb.xyz", "/home/u/.vst/VEMO Effects/Reverb.so"},
      {"Reverb.vst", "/home/u/.vst/VEMO Effects/Reverb.so"},
      {"Reverb.dll", "/home/u/.vst/VEMO Effects/Reverb.so"},
      {"Reverb.so", "/home/u/.vst/VEMO Effects/Reverb.so"},
      {"Sub\\Delay.dll", "/home/u/.vst/VEMO Effects/Sub/Delay.so"},
      {"\\Delay.dll", "/home/u/.vst/VEMO Effects/Delay.so"},
      {"C:\\Program Files\\Vst\\Reverb.dll", "/home/u/.vst/VEMO Effects/Reverb.so"},
      {"d:/plugins/Comp.DLL", "/home/u/.vst/VEMO Effects/Comp.so"},
      {"/usr/lib/vst/ZamComp-vst.so", "/usr/lib/vst/ZamComp-vst.so"},
      {"/opt/fx/My.Plug.v2.so", "/opt/fx/My.Plug.v2.so"},
      {"NoExtension", "/home/u/.vst/VEMO Effects/NoExtension"},
  };
  // A relative stored path lands under kFolder with backslashes turned into slashes and its ending
  // replaced by .so. A Windows absolute path keeps only its file name. An absolute path of this
  // system stays whole. A path without an ending gets none. An empty path stays empty.
  for (const auto& c : cases) EXPECT_EQ(localEffectPath(c.stored, kFolder), c.local) << c.stored;
}

TEST(EffectPaths, LibrariesInsideTheEffectFolderAreStoredRelative) {
  EXPECT_EQ(storedEffectPath("/home/u/.vst/VEMO Effects/Reverb.so", kFolder), "Reverb.so");
  // Folders inside the stored form are joined with backslashes. The Windows cases resolve
  // "Sub\Delay.so" under their own folder too.
  EXPECT_EQ(storedEffectPath("/home/u/.vst/VEMO Effects/Sub/Delay.so", kFolder), "Sub\\Delay.so");
  EXPECT_EQ(storedEffectPath("/usr/lib/vst/ZamComp-vst.so", kFolder),
            "/usr/lib/vst/ZamComp-vst.so");
  // What is stored comes back as the same file.
  EXPECT_EQ(
      localEffectPath(storedEffectPath("/home/u/.vst/VEMO Effects/Sub/Delay.so", kFolder), kFolder),
      "/home/u/.vst/VEMO Effects/Sub/Delay.so");
}

TEST(EffectPaths, OnlyTrustedFoldersAndHandChosenLibrariesLoad) {
  EffectFolders folders;
  folders.effectFolder = kFolder;
  folders.standardFolders = {"/usr/lib/vst", "/opt/vst/"};
  folders.handChosen = {"/home/u/build/vst/VemoFilter.so"};
  const struct {
    const char* path;
    bool trusted;
  } cases[] = {
      {"/home/u/.vst/VEMO Effects/Reverb.so", true},
      {"/home/u/.vst/VEMO Effects/sub/./Reverb.so", true},
      {"/home/u/.vst/VEMO Effects//Reverb.so", true},
      {"/usr/lib/vst/lsp-plugins/compressor-stereo.so", true},
      {"/opt/vst/x.so", true},
      {"/home/u/build/vst/VemoFilter.so", true},
      {"/home/u/build/vst/VemoReverb.so", false},  // not chosen by hand
      {"/tmp/evil.so", false},
      {"/home/u/.vst/VEMO Effects/../evil.so", false},    // climbs out
      {"/home/u/.vst/VEMO Effects/link/../x.so", false},  // any ".." at all
      {"/usr/lib/vst/../libc.so", false},
      {"/usr/lib/vstx/a.so", false},         // a folder beside, not inside
      {"/home/u/.vst/VEMO Effects", false},  // the folder itself
      {"relative/x.so", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // untrustedReason returns a reason only when a path must not load, so trust is its absence.
    // Inside effectFolder or a standard folder, "." segments and doubled separators are allowed.
    // Any ".." is refused, as is a sibling folder sharing a prefix or the folder itself. Elsewhere
    // only an exact handChosen entry loads, and relative or empty paths never do.
    EXPECT_EQ(!untrustedReason(c.path, folders).has_value(), c.trusted) << c.path;
  }
}

#endif

bool listed(const std::vector<std::string>& folders, const std::string& folder) {
  return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

// VST_PATH and LXVST_PATH are split on ':' and only absolute entries are kept. The home folder
// adds .vst and .lxvst, and with no lookup and no home only the four system folders are listed.
TEST(EffectPaths, LinuxVstFoldersIncludeTheEnvironmentsEntries) {
  const os::EnvironmentLookup environment = [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "VST_PATH") return std::string("/a/vst:relative:/b/vst");
    if (std::string(name) == "LXVST_PATH") return std::string("/c/lxvst");
    return std::nullopt;
  };
  const std::vector<std::string> folders = linuxVstFolders(environment, "/home/u");
  for (const char* expected :
       {"/a/vst", "/b/vst", "/c/lxvst", "/home/u/.vst", "/home/u/.lxvst", "/usr/lib/vst",
        "/usr/lib/lxvst", "/usr/local/lib/vst", "/usr/local/lib/lxvst"}) {
    EXPECT_TRUE(listed(folders, expected)) << expected;
  }
  EXPECT_FALSE(listed(folders, "relative"));
  // Without a home folder, only the system's folders remain.
  EXPECT_EQ(linuxVstFolders(nullptr, "").size(), 4u);
}

TEST(EffectPaths, WindowsVstFoldersComeFromTheEnvironmentRegistryAndProgramFiles) {
  const os::EnvironmentLookup environment = [](const char* name) -> std::optional<std::string> {
    // ':' is not the separator here: it belongs to the drive letters.
    if (std::string(name) == "VST_PATH")
      return std::string("D:\\Vst;relative\\vst;\\\\studio\\plugins;;/usr/lib/vst;E:/x64");
    return std::nullopt;
  };
  os::SpecialFolders::VstPlaces places;
  places.programFiles = "C:\\Program Files";
  places.commonFiles = "C:\\Program Files\\Common Files";
  places.registered = "F:\\Audio\\VST";
  // VST_PATH is split on ';'. Empty, relative and other-system entries are dropped. Then come the
  // registered folder and the two folders each under programFiles and commonFiles, in exactly this
  // order.
  const std::vector<std::string> folders = windowsVstFolders(environment, places);
  const std::vector<std::string> expected = {
      "D:\\Vst",
      "\\\\studio\\plugins",
      "E:/x64",
      "F:\\Audio\\VST",
      "C:\\Program Files\\VSTPlugIns",
      "C:\\Program Files\\Steinberg\\VSTPlugins",
      "C:\\Program Files\\Common Files\\VST2",
      "C:\\Program Files\\Common Files\\Steinberg\\VST2",
  };
  EXPECT_EQ(folders, expected);
  // Nothing known, nothing trusted: no folder is made up from empty places.
  EXPECT_TRUE(windowsVstFolders(nullptr, os::SpecialFolders::VstPlaces{}).empty());
  // A relative programFiles and a registered folder rooted without a drive are both refused, so
  // nothing remains.
  os::SpecialFolders::VstPlaces relative;
  relative.programFiles = "Program Files";
  relative.registered = "\\VST";
  EXPECT_TRUE(windowsVstFolders(nullptr, relative).empty());
}

TEST(EffectPaths, StandardFoldersAreThisSystemsList) {
  const os::EnvironmentLookup environment = [](const char* name) -> std::optional<std::string> {
#if defined(_WIN32)
    if (std::string(name) == "ProgramFiles") return std::string("C:\\PF");
    if (std::string(name) == "CommonProgramFiles") return std::string("C:\\PF\\Common Files");
    if (std::string(name) == "VST_PATH") return std::string("D:\\Vst;E:\\Vst");
#else
    if (std::string(name) == "HOME") return std::string("/home/u");
    if (std::string(name) == "VST_PATH") return std::string("/a/vst:/b/vst");
#endif
    return std::nullopt;
  };
  // SpecialFolders reads its places through the same lookup, so the platform's list built from
  // those places must match standardVstFolders exactly.
  const os::SpecialFolders special(environment);
  const std::vector<std::string> folders = standardVstFolders(environment, special);
#if defined(_WIN32)
  EXPECT_EQ(folders, windowsVstFolders(environment, special.vstPlaces()));
  for (const char* expected : {"D:\\Vst", "E:\\Vst", "C:\\PF\\VSTPlugIns",
                               "C:\\PF\\Steinberg\\VSTPlugins", "C:\\PF\\Common Files\\VST2"}) {
    EXPECT_TRUE(listed(folders, expected)) << expected;
  }
#else
  // On Linux the home folder is taken from HOME in the lookup.
  EXPECT_EQ(folders, linuxVstFolders(environment, "/home/u"));
#endif
}

#if defined(_WIN32)
TEST(EffectPaths, WindowsPathsOfThisSystem) {
  const std::string folder = "C:\\Program Files\\VSTPlugIns\\VEMO Effects\\";
  const struct {
    const char* stored;
    const char* local;
  } cases[] = {
      {"Reverb.dll", "C:\\Program Files\\VSTPlugIns\\VEMO Effects\\Reverb.dll"},
      {"Sub\\Delay.so", "C:\\Program Files\\VSTPlugIns\\VEMO Effects\\Sub\\Delay.dll"},
      {"\\Delay.dll", "C:\\Program Files\\VSTPlugIns\\VEMO Effects\\Delay.dll"},
      {"D:\\Vst\\Comp.dll", "D:\\Vst\\Comp.dll"},
      {"d:/Vst/Comp.DLL", "d:\\Vst\\Comp.dll"},
      {"\\\\studio\\plugins\\Eq.dll", "\\\\studio\\plugins\\Eq.dll"},
      // Another system's absolute path: found again by name.
      {"/usr/lib/vst/ZamComp-vst.so",
       "C:\\Program Files\\VSTPlugIns\\VEMO Effects\\ZamComp-vst.dll"},
  };
  // On Windows the ending becomes .dll and forward slashes become backslashes. Drive and network
  // paths stay where they are. A path of another system is found again by its file name in the
  // effect folder.
  for (const auto& c : cases) EXPECT_EQ(localEffectPath(c.stored, folder), c.local) << c.stored;
  // Inside the effect folder (any case, any separator) a path is stored relative.
  EXPECT_EQ(storedEffectPath("c:/program files/vstplugins/VEMO Effects/Sub/Delay.dll", folder),
            "Sub\\Delay.dll");
  EXPECT_EQ(storedEffectPath("D:\\Vst\\Comp.dll", folder), "D:\\Vst\\Comp.dll");

  EffectFolders folders;
  folders.effectFolder = folder;
  folders.standardFolders = {"C:\\Program Files\\Common Files\\VST2", "\\\\studio\\plugins"};
  folders.handChosen = {"E:\\Build\\VemoFilter.dll"};
  const struct {
    const char* path;
    bool trusted;
  } trust[] = {
      {"C:\\Program Files\\VSTPlugIns\\VEMO Effects\\Reverb.dll", true},
      {"c:/PROGRAM FILES/vstplugins/vemo effects/sub/./Reverb.dll", true},
      {"C:\\Program Files\\Common Files\\VST2\\lsp\\comp.dll", true},
      {"\\\\studio\\plugins\\Eq.dll", true},
      {"e:\\build\\vemofilter.dll", true},
      {"E:\\Build\\VemoReverb.dll", false},
      {"C:\\Program Files\\Common Files\\VST2x\\a.dll", false},
      {"C:\\Program Files\\Common Files\\VST2\\..\\evil.dll", false},
      {"C:\\Windows\\System32\\evil.dll", false},
      {"\\VST2\\a.dll", false},  // rooted on the current drive: not absolute
      {"/usr/lib/vst/a.so", false},
      // Not UTF-8, so no name of this system (and no exception out of the
      // path library): refused, whatever folder it seems to lie in.
      {"C:\\Program Files\\VSTPlugIns\\VEMO Effects\\\xff\xfe.dll", false},
      {"e:\\build\\vemofilter\xc3.dll", false},
  };
  for (const auto& c : trust) {
    // Comparison ignores case and separator style, so a lowercase forward-slash spelling of a
    // trusted folder or of a hand-chosen file still loads. Drive-less rooted paths, other systems'
    // paths and names that are not UTF-8 are refused.
    EXPECT_EQ(!untrustedReason(c.path, folders).has_value(), c.trusted) << c.path;
  }
  // A name beyond ASCII is a name like any other.
  EXPECT_FALSE(
      untrustedReason("C:\\Program Files\\VSTPlugIns\\VEMO Effects\\R\xc3\xa9verb.dll", folders)
          .has_value());
}
#endif

}  // namespace
}  // namespace vemo::drum
