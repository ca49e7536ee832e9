/*
 * Stores each setting as one file in a folder tree under a root, framed with a magic, type, size
 * and CRC-32 so that a damaged or foreign file reads as absent. Key paths are split into checked
 * components and opened one folder at a time with openat, each opened without following a symbolic
 * link. A write fills a uniquely named temporary file, syncs and closes it, then renames it over
 * the value file, so readers see the old or the new whole value. Each write first sweeps the
 * temporaries of dead processes, and the listing methods count only files whose names are accepted
 * and whose contents decode.
 */
#include "platform/os/file_settings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/byte_order.h"
#include "platform/os/settings_key_path.h"
#include "platform/os/special_folders.h"

namespace vemo::os {
namespace {

// Value file layout, little-endian:
//   0  "VREG"
//   4  type (SettingType)
//   8  n, the value size
//  12  n value bytes
//  12+n CRC-32 of everything before it
constexpr uint8_t kMagic[4] = {'V', 'R', 'E', 'G'};
// The header holds the magic, type and size words, 4 bytes each; the trailer is the CRC.
constexpr size_t kHeaderSize = 12;
constexpr size_t kTrailerSize = 4;

// Owns one descriptor and closes it on reset or destruction; a move hands it over and leaves the
// source at -1, so it is closed once.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  // Closes and reports whether the close succeeded (it can surface write errors).
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_ = -1;
};

// The CRC starts from zlib's own initial value, so it is the standard CRC-32 of the bytes.
uint32_t crcOf(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most uInt bytes per call; values are far below that limit.
  crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
  return static_cast<uint32_t>(crc);
}

// For a 2-byte value the file is 18 bytes: the magic at 0, the type at 4, the size 2 at 8, the
// value at 12 and 13, and at 14 the CRC of bytes 0 to 13.
std::vector<uint8_t> encodeValueFile(SettingType type, std::span<const uint8_t> bytes) {
  std::vector<uint8_t> file(kHeaderSize + bytes.size() + kTrailerSize);
  std::copy(std::begin(kMagic), std::end(kMagic), file.begin());
  byte_order::storeU32LE(std::span<uint8_t, 4>(file.data() + 4, 4), static_cast<uint32_t>(type));
  byte_order::storeU32LE(std::span<uint8_t, 4>(file.data() + 8, 4),
                         static_cast<uint32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), file.begin() + kHeaderSize);
  const size_t crcOffset = kHeaderSize + bytes.size();
  byte_order::storeU32LE(std::span<uint8_t, 4>(file.data() + crcOffset, 4),
                         crcOf(std::span<const uint8_t>(file.data(), crcOffset)));
  return file;
}

// Refuses anything shorter than 16 bytes, with the wrong magic, an unknown type, a size word that
// disagrees with the file's length, or a CRC mismatch.
std::optional<SettingValue> decodeValueFile(std::span<const uint8_t> file) {
  if (file.size() < kHeaderSize + kTrailerSize ||
      !std::equal(std::begin(kMagic), std::end(kMagic), file.begin())) {
    return std::nullopt;
  }
  const uint32_t type = byte_order::loadU32LE(file.subspan<4, 4>());
  const uint32_t size = byte_order::loadU32LE(file.subspan<8, 4>());
  // Comparing the size with the file's real length keeps crcOffset inside the span and also
  // refuses trailing bytes.
  if (!isKnownSettingType(static_cast<SettingType>(type)) ||
      size != file.size() - kHeaderSize - kTrailerSize) {
    return std::nullopt;
  }
  const size_t crcOffset = kHeaderSize + size;
  const uint32_t storedCrc =
      byte_order::loadU32LE(std::span<const uint8_t, 4>(file.data() + crcOffset, 4));
  if (storedCrc != crcOf(file.first(crcOffset))) {
    return std::nullopt;
  }
  SettingValue value;
  value.type = static_cast<SettingType>(type);
  value.bytes.assign(file.begin() + kHeaderSize, file.begin() + crcOffset);
  return value;
}

// Callers check the name with isAcceptedSettingsValueName before building the file name.
std::string valueFileName(std::string_view valueName) {
  std::string name(valueName);
  name += kSettingsValueFileSuffix;
  return name;
}

// Creates every missing folder of an absolute or relative path.
bool makeFolders(const std::string& path) {
  // The search starts after index 0 so a leading '/' gives no empty prefix: "/x/y" makes "/x",
  // then "/x/y"; folders already there fail with EEXIST and are passed over.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
    if (slash == std::string::npos) {
      return true;
    }
  }
}

// An empty root is refused; folders are created only when the caller asks to create.
FileDescriptor openRoot(const std::string& root, bool create) {
  if (root.empty() || (create && !makeFolders(root))) {
    return {};
  }
  return FileDescriptor(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Opens the key's folder, walking one checked component at a time and never
// following a symbolic link below the root.
FileDescriptor openKey(const std::string& root, std::string_view keyPath, bool create) {
  // A key path the splitter refuses opens nothing.
  const std::optional<std::vector<std::string>> components = splitSettingsKeyPath(keyPath);
  if (!components) {
    return {};
  }
  FileDescriptor folder = openRoot(root, create);
  for (const std::string& component : *components) {
    // A failed openat of the previous component leaves the descriptor invalid and ends the walk.
    if (!folder.valid()) {
      return {};
    }
    // An existing entry is accepted here; the openat below then refuses it unless it is a real
    // folder.
    if (create && ::mkdirat(folder.get(), component.c_str(), 0700) != 0 && errno != EEXIST) {
      return {};
    }
    // The move assignment closes the parent's descriptor before holding the child's.
    folder = FileDescriptor(
        ::openat(folder.get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return folder;
}

// Files larger than the largest valid encoding are refused before anything is allocated.
std::optional<SettingValue> loadValueFile(int folder, const char* fileName) {
  // O_NONBLOCK keeps a planted FIFO from blocking the open; only regular files are read.
  FileDescriptor file(::openat(folder, fileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < 0 ||
      static_cast<uint64_t>(info.st_size) >
          kHeaderSize + SettingsStore::kMaxValueSize + kTrailerSize) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
  size_t done = 0;
  // Reads at explicit offsets; a file that shrinks while read returns 0 and is refused.
  while (done < bytes.size()) {
    const ssize_t got =
        ::pread(file.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return std::nullopt;
    }
    done += static_cast<size_t>(got);
  }
  return decodeValueFile(bytes);
}

// Repeats partial and interrupted writes; a write that stores nothing, or fails otherwise, gives
// false.
bool writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// A fresh temporary file in the key's folder. Its name never ends with the
// value suffix, so it is never taken for a value.
FileDescriptor createTemporaryFile(int folder, std::string& name) {
  // One counter for the whole process, atomic so concurrent writers never draw the same number;
  // the process id in the name separates processes.
  static std::atomic<uint64_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    FileDescriptor file(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // Only a name clash tries again with the next number, up to 100 times; any other error returns
    // the invalid descriptor at once.
    if (file.valid() || errno != EEXIST) {
      return file;
    }
  }
  return {};
}

// A temporary file left behind by a writer that died before its rename
// (killed, or the machine went down): named by createTemporaryFile with the
// id of a process that no longer runs. Files of live processes, this one
// included, may be in the middle of a write and are left alone.
bool isStaleTemporaryName(std::string_view name) {
  // For ".tmp-4242-7" the dash sits after "4242", so pid is 4242; the digits after the dash are
  // checked but not used.
  constexpr std::string_view kPrefix = ".tmp-";
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return false;
  long long pid = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i == dash) continue;
    if (c < '0' || c > '9') return false;
    if (i < dash) {
      pid = pid * 10 + (c - '0');
      // The cap keeps the id within 32 bits, so the cast to pid_t below keeps its value.
      if (pid > 0x7FFFFFFF) return false;
    }
  }
  if (pid <= 0 || pid == ::getpid()) return false;
  // Signal 0 only probes; a process that exists but refuses the signal (EPERM) counts as alive,
  // and only ESRCH marks the file stale.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// closedir closes the descriptor given to fdopendir, so the listing works on a duplicate and the
// folder stays open for unlinkat.
void removeStaleTemporaryFiles(int folder) {
  const int listing = ::dup(folder);
  if (listing < 0) {
    return;
  }
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  // Names are collected first and removed after the listing closes, so the folder is not changed
  // while readdir walks it.
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    if (isStaleTemporaryName(entry->d_name)) stale.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) ::unlinkat(folder, name.c_str(), 0);
}

// Calls visit(fileName) for every entry of the key's folder that may hold a value.
template <typename Visit>
void forEachValueFile(int folder, Visit visit) {
  // A duplicate again, since closedir closes the listing's descriptor and the caller still needs
  // the folder.
  const int listing = ::dup(folder);
  if (listing < 0) {
    return;
  }
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    // The name must be longer than the suffix, end with it, and have an accepted value name before
    // it.
    if (name.size() > kSettingsValueFileSuffix.size() && name.ends_with(kSettingsValueFileSuffix) &&
        isAcceptedSettingsValueName(
            name.substr(0, name.size() - kSettingsValueFileSuffix.size()))) {
      visit(entry->d_name);
    }
  }
  ::closedir(dir);
}

}  // namespace

// Nothing on disk is touched until a method is called.
FileSettingsStore::FileSettingsStore(std::string rootFolder) : root_(std::move(rootFolder)) {}

// Empty when there is no config base; openRoot then refuses every call.
std::string FileSettingsStore::defaultRootFolder(const SpecialFolders& folders) {
  const std::string base = folders.configBase();
  return base.empty() ? std::string() : base + "/VEMO Studio/registry/";
}

// Names, types and sizes are checked before any folder is created.
bool FileSettingsStore::write(std::string_view keyPath, std::string_view valueName,
                              SettingType type, std::span<const uint8_t> bytes) {
  if (!isAcceptedSettingsValueName(valueName) || !isKnownSettingType(type) ||
      bytes.size() > kMaxValueSize) {
    return false;
  }
  const FileDescriptor folder = openKey(root_, keyPath, true);
  if (!folder.valid()) {
    return false;
  }
  // The sweep runs before this write's own temporary exists.
  removeStaleTemporaryFiles(folder.get());
  std::string temporaryName;
  FileDescriptor file = createTemporaryFile(folder.get(), temporaryName);
  if (!file.valid()) {
    return false;
  }
  const std::string finalName = valueFileName(valueName);
  // The steps run in order and stop at the first failure: write, fsync, close (which can report a
  // late write error), and only then the rename that replaces the value.
  const bool written =
      writeAll(file.get(), encodeValueFile(type, bytes)) && ::fsync(file.get()) == 0 &&
      file.close() &&
      ::renameat(folder.get(), temporaryName.c_str(), folder.get(), finalName.c_str()) == 0;
  // On any failure the temporary is removed and the previous value file stays as it was.
  if (!written) {
    ::unlinkat(folder.get(), temporaryName.c_str(), 0);
    return false;
  }
  // The folder is not flushed: after a power loss the rename may be undone,
  // which brings back the previous whole value, never a torn one.
  return true;
}

// Creates nothing; a missing key or value gives nothing, as does a value file that fails to
// decode.
std::optional<SettingValue> FileSettingsStore::read(std::string_view keyPath,
                                                    std::string_view valueName) const {
  if (!isAcceptedSettingsValueName(valueName)) {
    return std::nullopt;
  }
  const FileDescriptor folder = openKey(root_, keyPath, false);
  if (!folder.valid()) {
    return std::nullopt;
  }
  return loadValueFile(folder.get(), valueFileName(valueName).c_str());
}

// False when the key or the value does not exist; the key's folders stay in place.
bool FileSettingsStore::deleteValue(std::string_view keyPath, std::string_view valueName) {
  if (!isAcceptedSettingsValueName(valueName)) {
    return false;
  }
  const FileDescriptor folder = openKey(root_, keyPath, false);
  return folder.valid() && ::unlinkat(folder.get(), valueFileName(valueName).c_str(), 0) == 0;
}

// A key exists when its folder opens, even with no values in it.
bool FileSettingsStore::keyExists(std::string_view keyPath) const {
  return openKey(root_, keyPath, false).valid();
}

// Only a value file that decodes counts; once one is found, the rest are no longer loaded.
bool FileSettingsStore::keyHasValues(std::string_view keyPath) const {
  const FileDescriptor folder = openKey(root_, keyPath, false);
  bool found = false;
  if (folder.valid()) {
    forEachValueFile(folder.get(), [&](const char* fileName) {
      found = found || loadValueFile(folder.get(), fileName).has_value();
    });
  }
  return found;
}

// Measures the decoded value bytes, not the file; 0 when the key is missing or none of its value
// files decodes.
size_t FileSettingsStore::largestValueSize(std::string_view keyPath) const {
  const FileDescriptor folder = openKey(root_, keyPath, false);
  size_t largest = 0;
  if (folder.valid()) {
    forEachValueFile(folder.get(), [&](const char* fileName) {
      if (const std::optional<SettingValue> value = loadValueFile(folder.get(), fileName)) {
        largest = std::max(largest, value->bytes.size());
      }
    });
  }
  return largest;
}

}  // namespace vemo::os
