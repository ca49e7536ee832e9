// What only the on-disk store must guarantee: its place on disk, resistance to
// damaged files and planted links, and whole values under concurrent writers.
#include "platform/os/file_settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/special_folders.h"
#include "tests/support/temporary_folder.h"

namespace vemo::os {
namespace {

namespace fs = std::filesystem;
using support::TemporaryFolder;

// Backslashes separate key parts, and valueFile turns each part into one folder below the store's
// root.
constexpr const char* kKey = "software\\VEMO Filter\\Data";
constexpr const char* kValue = "VEMO Filter_UserBank";

class FileSettingsStoreTest : public ::testing::Test {
 protected:
  // Gives the path where the store is expected to keep kValue: one folder per key part below
  // "registry", and one file named after the value plus ".value".
  fs::path valueFile() const {
    return fs::path(folder / "registry") / "software" / "VEMO Filter" / "Data" /
           (std::string(kValue) + ".value");
  }

  TemporaryFolder folder;
  // Each test gets a fresh store rooted in its own temporary folder, so no test sees another's
  // files.
  FileSettingsStore store{folder / "registry"};
};

TEST_F(FileSettingsStoreTest, KeepsOneFilePerValueInOneFolderPerKey) {
  ASSERT_TRUE(store.writeBinary(kKey, kValue, std::vector<uint8_t>(100, 1)));
  ASSERT_TRUE(store.writeBinary(kKey, kValue, std::vector<uint8_t>(50, 2)));
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(valueFile().parent_path())) {
    files.push_back(entry.path().filename().string());
  }
  // No temporary file is left behind.
  EXPECT_EQ(files, std::vector<std::string>{valueFile().filename().string()});
  // Only the owner may read or write a value file, and every group and other permission bit must
  // be clear.
  EXPECT_EQ(fs::status(valueFile()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileSettingsStoreTest, DamagedOrForeignValueFilesReadAsAbsent) {
  const auto expectAbsent = [&] {
    EXPECT_FALSE(store.read(kKey, kValue));
    EXPECT_FALSE(store.keyHasValues(kKey));
    EXPECT_EQ(store.largestValueSize(kKey), 0u);
  };
  struct Damage {
    const char* what;
    void (*edit)(std::string& bytes);  // the file holds 12 header, 64 value and 4 CRC bytes
  };
  // Each edit is applied to a freshly written file. With a 12-byte header, the 64 value bytes
  // occupy offsets 12 to 75, so byte 20 lies inside the value, while bytes 4 and 8 lie in the
  // header's type and size fields.
  const Damage damages[] = {
      {"cut by one byte", [](std::string& b) { b.pop_back(); }},
      {"cut to the header", [](std::string& b) { b.resize(12); }},
      {"one byte longer", [](std::string& b) { b += 'x'; }},
      {"value byte changed", [](std::string& b) { b[20] ^= 1; }},
      {"unknown type", [](std::string& b) { b[4] = 2; }},
      {"size field changed", [](std::string& b) { b[8] ^= 1; }},
      {"foreign text", [](std::string& b) { b = "UserBank=1\n"; }},
      {"empty", [](std::string& b) { b.clear(); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    ASSERT_TRUE(store.writeBinary(kKey, kValue, std::vector<uint8_t>(64, 0x5A)));
    std::string bytes;
    {
      std::ifstream in(valueFile(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // 12 header bytes + 64 value bytes + 4 CRC bytes = 80. This is checked before editing, so each
    // edit starts from the layout its offsets assume.
    ASSERT_EQ(bytes.size(), 80u);
    damage.edit(bytes);
    std::ofstream(valueFile(), std::ios::binary | std::ios::trunc) << bytes;
    expectAbsent();
  }

  // Something other than a regular file under a value's name; a FIFO must
  // not block the reader.
  fs::remove(valueFile());
  ASSERT_EQ(::mkfifo(valueFile().c_str(), 0600), 0);
  expectAbsent();
  EXPECT_TRUE(store.writeDword(kKey, kValue, 1));  // replaces it
  fs::remove(valueFile());
  // A directory under the value's name also reads as absent, but unlike the FIFO, a write cannot
  // replace it.
  fs::create_directory(valueFile());
  expectAbsent();
  EXPECT_FALSE(store.writeDword(kKey, kValue, 1));
}

TEST_F(FileSettingsStoreTest, DoesNotFollowLinksPlantedBelowTheRoot) {
  const fs::path outside = folder / "outside";
  fs::create_directories(outside / "VEMO Filter" / "Data");
  fs::create_directories(folder / "registry");
  // The root's first key part "software" becomes a link to a folder outside the root that already
  // holds the rest of kKey's path. Following the link would therefore put the value outside.
  fs::create_directory_symlink(outside, fs::path(folder / "registry") / "software");

  EXPECT_FALSE(store.writeDword(kKey, "Planted", 1));
  EXPECT_FALSE(store.keyExists(kKey));
  EXPECT_TRUE(fs::is_empty(outside / "VEMO Filter" / "Data"));

  // A value file that is a link is not read either.
  std::ofstream(outside / "secret") << "secret";
  ASSERT_TRUE(store.writeDword("vendor", "Real", 1));
  // This value file is itself a link, placed in a key folder the store made, and it points at a
  // file outside the root.
  fs::create_symlink(outside / "secret", fs::path(folder / "registry") / "vendor" / "Link.value");
  EXPECT_FALSE(store.read("vendor", "Link"));
}

TEST_F(FileSettingsStoreTest, ConcurrentWritersNeverLeaveATornValue) {
  // Large enough that a write in place would be seen half done.
  const std::vector<uint8_t> first(2 << 20, 0xA1);
  // The size is 1048579 bytes, unlike the first value's 2097152, so a read that mixed the two
  // writes would match neither vector.
  const std::vector<uint8_t> second((1 << 20) + 3, 0xB2);
  ASSERT_TRUE(store.writeBinary(kKey, kValue, first));

  std::atomic<int> writersLeft{2};
  std::atomic<int> failedWrites{0};
  const auto writer = [&](const std::vector<uint8_t>& bytes) {
    // Each writer has its own store object, so the writers share only the files on disk.
    FileSettingsStore ownStore(folder / "registry");  // like a second plug-in instance
    for (int i = 0; i < 40; ++i) {
      if (!ownStore.writeBinary(kKey, kValue, bytes)) {
        ++failedWrites;
      }
    }
    --writersLeft;
  };
  std::thread a(writer, std::cref(first));
  std::thread b(writer, std::cref(second));
  int reads = 0;
  int badReads = 0;
  // The reads == 0 condition forces at least one read, even if both writers finish before the loop
  // starts.
  while (writersLeft > 0 || reads == 0) {
    const std::optional<std::vector<uint8_t>> seen = store.readBinary(kKey, kValue);
    // A failed read counts as bad too, because the value existed before either writer began.
    badReads += !seen || (*seen != first && *seen != second);
    ++reads;
  }
  a.join();
  b.join();

  EXPECT_EQ(failedWrites, 0);
  EXPECT_EQ(badReads, 0) << "of " << reads << " reads";
  const std::optional<std::vector<uint8_t>> last = store.readBinary(kKey, kValue);
  ASSERT_TRUE(last);
  EXPECT_TRUE(*last == first || *last == second);
  // After 80 writes, only the value file is left in the key folder.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(valueFile().parent_path()), fs::directory_iterator()),
      1);
}

TEST_F(FileSettingsStoreTest, TheNextWriteOfAKeyRemovesWhatKilledWritersLeft) {
  ASSERT_TRUE(store.writeDword(kKey, "Other", 1));
  // A process that has ended, as one killed in the middle of a write.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // After waitpid has reaped the child, a temporary name that carries its pid belongs to a writer
  // that has ended.
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const fs::path key = valueFile().parent_path();
  // Temporary names follow ".tmp-<pid>-<counter>". Four are planted: one for the ended child, one
  // for this process, one for the parent, and one whose pid part is not a number.
  const std::string dead = ".tmp-" + std::to_string(child) + "-7";
  const std::string ours = ".tmp-" + std::to_string(::getpid()) + "-999";  // may be mid-write
  const std::string alive = ".tmp-" + std::to_string(::getppid()) + "-3";  // another live writer
  for (const std::string& name : {dead, ours, alive, std::string(".tmp-x-1")}) {
    std::ofstream(key / name) << "half a value";
  }
  // This write removes only the ended writer's file. The files of live processes may still be
  // mid-write and must stay.
  ASSERT_TRUE(store.writeDword(kKey, kValue, 5));
  EXPECT_FALSE(fs::exists(key / dead));
  EXPECT_TRUE(fs::exists(key / ours));
  EXPECT_TRUE(fs::exists(key / alive));
  EXPECT_TRUE(fs::exists(key / ".tmp-x-1"));  // not a name this store makes
  EXPECT_EQ(store.readDword(kKey, kValue), 5u);
}

TEST_F(FileSettingsStoreTest, FailsCleanlyWhenTheRootCannotBeMade) {
  std::ofstream(folder / "file") << "x";
  // The root lies below a regular file, so it can never be made as a folder.
  FileSettingsStore blocked(folder / "file/registry");
  EXPECT_FALSE(blocked.writeDword(kKey, "Value", 1));
  EXPECT_FALSE(blocked.read(kKey, "Value"));
  // With an empty root, every call must fail without touching the working directory.
  FileSettingsStore unnamed("");
  EXPECT_FALSE(unnamed.writeDword(kKey, "Value", 1));
  EXPECT_FALSE(unnamed.keyExists(kKey));
}

TEST(FileSettingsStoreRoot, LiesInTheConfigBase) {
  const auto withEnvironment = [](std::optional<std::string> home,
                                  std::optional<std::string> config) {
    // SpecialFolders reads environment variables through this lookup, which answers only HOME and
    // XDG_CONFIG_HOME.
    return SpecialFolders([=](const char* name) -> std::optional<std::string> {
      return std::string_view(name) == "HOME"              ? home
             : std::string_view(name) == "XDG_CONFIG_HOME" ? config
                                                           : std::nullopt;
    });
  };
  EXPECT_EQ(FileSettingsStore::defaultRootFolder(withEnvironment("/home/u", std::nullopt)),
            "/home/u/.config/VEMO Studio/registry/");
  // XDG_CONFIG_HOME takes precedence over HOME, and its trailing slash is not doubled.
  EXPECT_EQ(FileSettingsStore::defaultRootFolder(withEnvironment("/home/u", "/cfg/")),
            "/cfg/VEMO Studio/registry/");
  // With neither variable set, there is no root, and the empty string is returned.
  EXPECT_EQ(FileSettingsStore::defaultRootFolder(withEnvironment(std::nullopt, std::nullopt)), "");
}

}  // namespace
}  // namespace vemo::os
