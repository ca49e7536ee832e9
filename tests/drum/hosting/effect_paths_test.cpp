// Stored library paths as local files, and which of them may be loaded.
#include <gtest/gtest.h>

#include "drum/hosting/effect_paths.h"

namespace vemo::drum {
namespace {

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
  for (const auto& c : cases) EXPECT_EQ(localEffectPath(c.stored, kFolder), c.local) << c.stored;
}

TEST(EffectPaths, LibrariesInsideTheEffectFolderAreStoredRelative) {
  EXPECT_EQ(storedEffectPath("/home/u/.vst/VEMO Effects/Reverb.so", kFolder), "Reverb.so");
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
    EXPECT_EQ(!untrustedReason(c.path, folders).has_value(), c.trusted) << c.path;
  }
}

TEST(EffectPaths, StandardFoldersIncludeTheEnvironmentsEntries) {
  const os::EnvironmentLookup environment = [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "VST_PATH") return std::string("/a/vst:relative:/b/vst");
    if (std::string(name) == "LXVST_PATH") return std::string("/c/lxvst");
    if (std::string(name) == "HOME") return std::string("/home/u");
    return std::nullopt;
  };
  const std::vector<std::string> folders =
      standardVstFolders(environment, os::SpecialFolders(environment));
  for (const char* expected :
       {"/a/vst", "/b/vst", "/c/lxvst", "/home/u/.vst", "/home/u/.lxvst", "/usr/lib/vst",
        "/usr/lib/lxvst", "/usr/local/lib/vst", "/usr/local/lib/lxvst"}) {
    EXPECT_NE(std::find(folders.begin(), folders.end(), expected), folders.end()) << expected;
  }
  EXPECT_EQ(std::find(folders.begin(), folders.end(), "relative"), folders.end());
}

}  // namespace
}  // namespace vemo::drum
