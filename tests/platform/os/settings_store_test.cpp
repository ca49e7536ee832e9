// Behaviour every settings store shares, run against both backends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/memory_settings_store.h"
#if defined(_WIN32)
#include <process.h>

#include "platform/os/registry_settings_store.h"
#else
#include "platform/os/file_settings_store.h"
#endif
#include "platform/os/settings_key_path.h"
#include "tests/support/temporary_folder.h"

namespace vemo::os {
namespace {

using support::TemporaryFolder;

// This backend compares names case-sensitively and keeps nothing outside the object, so it leaves
// no trace.
struct MemoryBackend {
  static constexpr bool kCaseSensitiveNames = true;
  MemorySettingsStore store;
  bool leftNoTrace() const { return true; }
};

#if defined(_WIN32)
// The registry below a key of the test's own, removed afterwards.
struct RegistryBackend {
  static constexpr bool kCaseSensitiveNames = false;  // as the registry compares names
  // Each fixture gets its own key, named from the process id and a counter, so tests in one run
  // and parallel runs never share values.
  static std::string freshRoot() {
    static int counter = 0;
    return "Software\\VEMO Tests\\" + std::to_string(::_getpid()) + "-" + std::to_string(++counter);
  }
  std::string root = freshRoot();
  RegistrySettingsStore store{root};
  // Deletes the whole key so the next run starts clean. leftNoTrace holds only if the root key was
  // never created.
  ~RegistryBackend() { RegistrySettingsStore().deleteTree(root); }
  bool leftNoTrace() const { return !RegistrySettingsStore().keyExists(root); }
};
using SystemBackend = RegistryBackend;
#else
// leftNoTrace requires that neither building the store nor any refused call creates anything in
// the temporary folder, not even the "registry" root.
struct FileBackend {
  static constexpr bool kCaseSensitiveNames = true;
  TemporaryFolder folder;
  FileSettingsStore store{folder / "registry"};
  // Nothing at all was created below the temporary folder.
  bool leftNoTrace() const {
    return std::filesystem::directory_iterator(folder.path()) ==
           std::filesystem::directory_iterator();
  }
};

using SystemBackend = FileBackend;
#endif

template <typename Backend>
class SettingsStoreTest : public ::testing::Test {
 protected:
  Backend backend;
  // backend is declared first, so it already exists when store is bound to its member through the
  // common SettingsStore interface.
  SettingsStore& store = backend.store;
};

using Backends = ::testing::Types<MemoryBackend, SystemBackend>;
TYPED_TEST_SUITE(SettingsStoreTest, Backends);

constexpr const char* kKey = "software\\VEMO Filter\\Data";

// Returns the text's bytes with no NUL added, for writing malformed values through write.
std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TYPED_TEST(SettingsStoreTest, RoundTripsEachType) {
  // The bytes include NULs and 0xFF, so a binary value must not be cut at a NUL or changed by
  // sign.
  const std::vector<uint8_t> bank = {0, 1, 0xFF, 0, 'C', 'c', 'n', 'K'};
  ASSERT_TRUE(this->store.writeString(kKey, "ProgramFile", "\\Programs\\PulsorRand.fxp"));
  ASSERT_TRUE(this->store.writeString(kKey, "PatternFile", ""));
  ASSERT_TRUE(this->store.writeDword(kKey, "SampleRate", 44100));
  ASSERT_TRUE(this->store.writeDword(kKey, "ReceiveMidiChannel", 0xFFFFFFFFu));
  ASSERT_TRUE(this->store.writeBinary(kKey, "VEMO Filter_UserBank", bank));
  ASSERT_TRUE(this->store.writeBinary(kKey, "Empty", {}));

  EXPECT_EQ(this->store.readString(kKey, "ProgramFile"), "\\Programs\\PulsorRand.fxp");
  EXPECT_EQ(this->store.readString(kKey, "PatternFile"), "");
  EXPECT_EQ(this->store.readDword(kKey, "SampleRate"), 44100u);
  EXPECT_EQ(this->store.readDword(kKey, "ReceiveMidiChannel"), 0xFFFFFFFFu);
  EXPECT_EQ(this->store.readBinary(kKey, "VEMO Filter_UserBank"), bank);
  EXPECT_EQ(this->store.readBinary(kKey, "Empty"), std::vector<uint8_t>());

  // Strings are kept with their terminating NUL, DWORDs as 4 little-endian bytes.
  const std::optional<SettingValue> raw = this->store.read(kKey, "PatternFile");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, SettingType::String);
  EXPECT_EQ(raw->bytes, std::vector<uint8_t>{0});
  // 44100 is 0xAC44, which gives the little-endian bytes 0x44, 0xAC, 0, 0.
  EXPECT_EQ(this->store.read(kKey, "SampleRate")->bytes, (std::vector<uint8_t>{0x44, 0xAC, 0, 0}));
}

TYPED_TEST(SettingsStoreTest, TypedReadsRefuseOtherTypesAndMalformedValues) {
  ASSERT_TRUE(this->store.writeString(kKey, "Text", "12"));
  ASSERT_TRUE(this->store.writeDword(kKey, "Number", 12));
  // Three bytes are too few for a DWORD, so readDword must refuse this value.
  ASSERT_TRUE(this->store.write(kKey, "ShortDword", SettingType::Dword, bytesOf("abc")));
  ASSERT_TRUE(this->store.write(kKey, "Unterminated", SettingType::String, bytesOf("abc")));
  ASSERT_TRUE(this->store.write(kKey, "InnerNul", SettingType::String,
                                bytesOf(std::string_view("ab\0cd", 5))));

  EXPECT_FALSE(this->store.readDword(kKey, "Text"));
  EXPECT_FALSE(this->store.readBinary(kKey, "Text"));
  EXPECT_FALSE(this->store.readString(kKey, "Number"));
  EXPECT_FALSE(this->store.readDword(kKey, "ShortDword"));
  // A string stored without its NUL still reads whole, and one with an inner NUL reads only up to
  // the first NUL.
  EXPECT_EQ(this->store.readString(kKey, "Unterminated"), "abc");
  EXPECT_EQ(this->store.readString(kKey, "InnerNul"), "ab");
  // A string with an embedded NUL is refused, and the earlier value "12" stays as it was.
  EXPECT_FALSE(this->store.writeString(kKey, "Text", std::string_view("a\0b", 3)));
  EXPECT_EQ(this->store.readString(kKey, "Text"), "12");
  // Type 2 is not a type any backend accepts, so the write fails.
  EXPECT_FALSE(this->store.write(kKey, "Odd", static_cast<SettingType>(2), bytesOf("x")));
}

TYPED_TEST(SettingsStoreTest, OverwriteReplacesValueAndType) {
  ASSERT_TRUE(this->store.writeDword(kKey, "EffectPath", 7));
  ASSERT_TRUE(this->store.writeString(kKey, "EffectPath", "/home/u/.vst/VEMO Effects/"));
  EXPECT_FALSE(this->store.readDword(kKey, "EffectPath"));
  EXPECT_EQ(this->store.readString(kKey, "EffectPath"), "/home/u/.vst/VEMO Effects/");
}

TYPED_TEST(SettingsStoreTest, KeysAreCreatedOnWriteWithTheirParents) {
  EXPECT_FALSE(this->store.keyExists("software"));
  ASSERT_TRUE(this->store.writeDword("software\\PulsorDrums\\Settings", "ChannelNumber", 8));
  EXPECT_TRUE(this->store.keyExists("software"));
  EXPECT_TRUE(this->store.keyExists("software\\PulsorDrums"));
  EXPECT_TRUE(this->store.keyExists("software\\PulsorDrums\\Settings"));
  EXPECT_FALSE(this->store.keyExists("software\\PulsorDrums\\Data"));
  // The differently cased spelling is found only by a backend that compares names
  // case-insensitively.
  EXPECT_EQ(this->store.keyExists("software\\Pulsordrums\\Settings"),
            !TypeParam::kCaseSensitiveNames);
  // A sub-key's values are not values of its parent.
  EXPECT_FALSE(this->store.keyHasValues("software\\PulsorDrums"));
  EXPECT_EQ(this->store.largestValueSize("software\\PulsorDrums"), 0u);
}

TYPED_TEST(SettingsStoreTest, LargestValueSizeAndValuePresenceFollowWritesAndDeletes) {
  EXPECT_EQ(this->store.largestValueSize(kKey), 0u);
  EXPECT_FALSE(this->store.keyHasValues(kKey));

  ASSERT_TRUE(this->store.writeString(kKey, "Name", "abcdefg"));  // 8 bytes with its NUL
  ASSERT_TRUE(this->store.writeDword(kKey, "Count", 3));
  ASSERT_TRUE(this->store.writeBinary(kKey, "UserPreset", std::vector<uint8_t>(1000, 7)));
  EXPECT_TRUE(this->store.keyHasValues(kKey));
  EXPECT_EQ(this->store.largestValueSize(kKey), 1000u);

  ASSERT_TRUE(this->store.writeBinary(kKey, "UserPreset", std::vector<uint8_t>(5, 7)));
  // Once UserPreset shrinks to 5 bytes, the largest value is Name: "abcdefg" plus its NUL, 8
  // bytes. After Name is deleted, the largest is 5.
  EXPECT_EQ(this->store.largestValueSize(kKey), 8u);

  EXPECT_TRUE(this->store.deleteValue(kKey, "Name"));
  EXPECT_FALSE(this->store.deleteValue(kKey, "Name"));
  EXPECT_FALSE(this->store.read(kKey, "Name"));
  EXPECT_EQ(this->store.largestValueSize(kKey), 5u);

  EXPECT_TRUE(this->store.deleteValue(kKey, "Count"));
  EXPECT_TRUE(this->store.deleteValue(kKey, "UserPreset"));
  EXPECT_TRUE(this->store.keyExists(kKey));
  EXPECT_FALSE(this->store.keyHasValues(kKey));
  EXPECT_EQ(this->store.largestValueSize(kKey), 0u);
  EXPECT_FALSE(this->store.deleteValue("software\\Nothing", "UserPreset"));
}

TYPED_TEST(SettingsStoreTest, HostileNamesAreRefusedAndLeaveNoTrace) {
  // This is one character over the name length limit.
  const std::string tooLong(kMaxSettingsNameLength + 1, 'x');
  // These keys cover empty parts, leading and trailing separators, "." and ".." parts, forward
  // slashes, an embedded NUL, a part ending in the ".value" suffix that value files carry, and an
  // over-long part.
  const std::vector<std::string> keys = {
      "",
      "\\",
      "\\software",
      "software\\",
      "software\\\\Data",
      ".",
      "..",
      "software\\..\\..\\..\\escape",
      "software\\.\\Data",
      "../escape",
      "software/../../escape",
      "/etc",
      std::string("soft\0ware", 9),
      "software\\Data.value",
      "software\\" + tooLong,
  };
  // Names may not be empty, "." or "..", contain a forward slash or NUL, or exceed the limit.
  const std::vector<std::string> names = {
      "", ".", "..", "../escape", "a/b", "/etc/passwd", std::string("a\0b", 3), tooLong,
  };
  for (const std::string& key : keys) {
    SCOPED_TRACE("key \"" + key + "\"");
    EXPECT_FALSE(this->store.writeDword(key, "Value", 1));
    EXPECT_FALSE(this->store.read(key, "Value"));
    EXPECT_FALSE(this->store.deleteValue(key, "Value"));
    EXPECT_FALSE(this->store.keyExists(key));
    EXPECT_FALSE(this->store.keyHasValues(key));
    EXPECT_EQ(this->store.largestValueSize(key), 0u);
  }
  for (const std::string& name : names) {
    SCOPED_TRACE("name \"" + name + "\"");
    EXPECT_FALSE(this->store.writeDword(kKey, name, 1));
    EXPECT_FALSE(this->store.read(kKey, name));
    EXPECT_FALSE(this->store.deleteValue(kKey, name));
  }
  // No refused write may create even the first key part.
  EXPECT_FALSE(this->store.keyExists("software"));
  EXPECT_TRUE(this->backend.leftNoTrace());

  // Unusual but harmless names stay usable.
  for (const char* name : {"a\\b", ".hidden", "x.value", "Track Key 1", "Pr\xC3\xA9set"}) {
    SCOPED_TRACE(name);
    // Key parts may start with a dot, contain dots, and have spaces at either end. A backslash
    // inside a value name does not split it.
    EXPECT_TRUE(this->store.writeDword(".config\\x.y\\ z ", name, 5));
    EXPECT_EQ(this->store.readDword(".config\\x.y\\ z ", name), 5u);
  }
}

}  // namespace
}  // namespace vemo::os
