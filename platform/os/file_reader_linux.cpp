// Whole-file reads on Linux: opened without blocking (so a pipe or device
// cannot stall the caller), checked to be a regular file on the open
// descriptor, and read for exactly the size the descriptor reports. A file
// whose reported size is not what it holds (the kernel's pseudo-files report
// 0 and produce data without end) is never read past that size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/os/file_reader.h"

namespace vemo::os {
namespace {

FileIdentity identityOf(const struct stat& info) {
  FileIdentity identity;
  identity.device = static_cast<uint64_t>(info.st_dev);
  identity.inode = static_cast<uint64_t>(info.st_ino);
  identity.size = static_cast<uint64_t>(info.st_size);
  identity.changedNs =
      static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return identity;
}

class SystemFileReader final : public FileReader {
 public:
  std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path,
                                                    size_t maxSize) const override {
    if (!usable(path)) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> content = readOpen(fd, maxSize);
    ::close(fd);
    return content;
  }

  std::optional<FileIdentity> identify(const std::string& path) const override {
    struct stat info {};
    if (!usable(path) || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size < 0) {
      return std::nullopt;
    }
    return identityOf(info);
  }

 private:
  static bool usable(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
  }

  static std::optional<std::vector<uint8_t>> readOpen(int fd, size_t maxSize) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
    const auto expected = static_cast<uint64_t>(info.st_size);
    if (expected > maxSize) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(expected));
    size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return std::nullopt;  // failed, or shrank while read
      filled += static_cast<size_t>(got);
    }
    return bytes;
  }
};

}  // namespace

const FileReader& systemFileReader() {
  static const SystemFileReader reader;
  return reader;
}

}  // namespace vemo::os
