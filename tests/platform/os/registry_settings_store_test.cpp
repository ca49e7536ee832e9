// The registry backend's own promises (Windows): strings reach the registry
// as UTF-16 REG_SZ that other programs read as text, values written by other
// programs read back with their registry types, and the user's store is the
// registry under HKEY_CURRENT_USER with the suite's key names.
#include <windows.h>
// After windows.h:
#include <process.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/registry_settings_store.h"
#include "platform/os/settings_store_factory.h"
#include "platform/os/special_folders.h"

namespace vemo::os {
namespace {

class RegistrySettingsStoreTest : public ::testing::Test {
 protected:
  const std::string root = "Software\\VEMO Tests\\registry-" + std::to_string(::_getpid());
  const std::wstring wideKey =
      std::wstring(root.begin(), root.end()) + L"\\software\\PulsorDrums\\Settings";
  RegistrySettingsStore store{root};
  ~RegistrySettingsStoreTest() override { RegistrySettingsStore().deleteTree(root); }

  std::wstring rawString(const wchar_t* name) {
    wchar_t buffer[256] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), name, RRF_RT_ANY, &type, buffer,
                       &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
      return L"<not a REG_SZ value>";
    }
    return buffer;
  }
};

TEST_F(RegistrySettingsStoreTest, StringsAreUtf16TextInTheRegistry) {
  const std::string utf8 = "C:\\Program Files\\VEMO Studio\\Dr\xC3\xBCms \xE2\x9C\x93";
  ASSERT_TRUE(store.writeString("software\\PulsorDrums\\Settings", "FilesPath", utf8));
  EXPECT_EQ(rawString(L"FilesPath"), L"C:\\Program Files\\VEMO Studio\\Dr\u00FCms \u2713");
  EXPECT_EQ(store.readString("software\\PulsorDrums\\Settings", "FilesPath"), utf8);
  // Text that is not UTF-8 never reaches the registry as some other text.
  EXPECT_FALSE(store.writeString("software\\PulsorDrums\\Settings", "Broken", "a\xFF"));
  EXPECT_FALSE(store.read("software\\PulsorDrums\\Settings", "Broken"));
}

TEST_F(RegistrySettingsStoreTest, ValuesOfOtherProgramsReadWithTheirTypes) {
  const DWORD rate = 48000;
  const BYTE chunk[] = {1, 2, 3};
  const wchar_t expand[] = L"%ProgramFiles%";
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, wideKey.c_str(), L"SampleRate", REG_DWORD, &rate,
                              sizeof rate),
            ERROR_SUCCESS);
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, wideKey.c_str(), L"UserPreset", REG_BINARY, chunk,
                              sizeof chunk),
            ERROR_SUCCESS);
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, wideKey.c_str(), L"Odd", REG_EXPAND_SZ, expand,
                              sizeof expand),
            ERROR_SUCCESS);
  const char* key = "software\\PulsorDrums\\Settings";
  EXPECT_EQ(store.readDword(key, "SampleRate"), 48000u);
  EXPECT_EQ(store.readBinary(key, "UserPreset"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(store.read(key, "Odd"));  // a type the suite never writes
  EXPECT_EQ(store.largestValueSize(key), 4u);
}

TEST(UserSettingsStore, IsTheRegistryOfTheCurrentUser) {
  const std::string key = "software\\VEMO Tests\\user-" + std::to_string(::_getpid()) + "\\Data";
  const auto store = openUserSettingsStore(SpecialFolders());
  ASSERT_TRUE(store->writeDword(key, "Probe", 7));
  DWORD value = 0;
  DWORD size = sizeof value;
  const std::wstring wide(key.begin(), key.end());
  EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, wide.c_str(), L"Probe", RRF_RT_REG_DWORD, nullptr,
                           &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  RegistrySettingsStore().deleteTree("software\\VEMO Tests\\user-" + std::to_string(::_getpid()));
}

}  // namespace
}  // namespace vemo::os
