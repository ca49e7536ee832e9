// Whole-file reads on Linux: opened without blocking (so a pipe or device
// cannot stall the caller), checked to be a regular file, read to its end.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file_reader.h"

namespace vemo::os {
namespace {

class SystemFileReader final : public FileReader {
 public:
  std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path,
                                                    size_t maxSize) const override {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> content = readOpen(fd, maxSize);
    ::close(fd);
    return content;
  }

 private:
  static std::optional<std::vector<uint8_t>> readOpen(int fd, size_t maxSize) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
    const auto expected = static_cast<uint64_t>(info.st_size);
    if (expected > maxSize) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(expected));
    size_t filled = 0;
    // The file may change size while it is read: read to its end, but never
    // past maxSize.
    for (;;) {
      if (filled == bytes.size()) {
        if (bytes.size() >= maxSize) {
          uint8_t probe = 0;
          const ssize_t extra = ::read(fd, &probe, 1);
          if (extra < 0 && errno == EINTR) continue;
          if (extra != 0) return std::nullopt;  // grew beyond the limit, or failed
          break;
        }
        bytes.resize(std::min(maxSize, bytes.size() + 65536));
      }
      const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::nullopt;
      }
      if (got == 0) break;
      filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
  }
};

}  // namespace

const FileReader& systemFileReader() {
  static const SystemFileReader reader;
  return reader;
}

}  // namespace vemo::os
