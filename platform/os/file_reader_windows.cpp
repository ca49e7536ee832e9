// Whole-file reads on Windows: the path converted to UTF-16 and opened with
// CreateFileW (others may keep reading, writing or renaming it), checked to
// be a file on disk, and read for exactly the size it had when opened.
#include <windows.h>

#include <algorithm>

#include "platform/os/file_reader.h"
#include "platform/os/windows_text.h"

namespace vemo::os {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::optional<std::wstring> usablePath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  return windows::wideFromUtf8(path);
}

HANDLE openForReading(const std::wstring& path, DWORD access) {
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The file's identity when the handle is an ordinary file on disk.
std::optional<FileIdentity> identityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  FileIdentity identity;
  identity.device = info.dwVolumeSerialNumber;
  identity.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  identity.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  const uint64_t written =
      (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
  identity.changedNs = static_cast<int64_t>(written) * 100;  // 100 ns units
  return identity;
}

class SystemFileReader final : public FileReader {
 public:
  std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path,
                                                    size_t maxSize) const override {
    const std::optional<std::wstring> wide = usablePath(path);
    if (!wide) return std::nullopt;
    const Handle file(openForReading(*wide, GENERIC_READ));
    if (!file.valid()) return std::nullopt;
    const std::optional<FileIdentity> identity = identityOf(file.get());
    if (!identity || identity->size > maxSize) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(identity->size));
    size_t filled = 0;
    while (filled < bytes.size()) {
      const size_t want = std::min<size_t>(bytes.size() - filled, 1u << 30);
      DWORD got = 0;
      if (!::ReadFile(file.get(), bytes.data() + filled, static_cast<DWORD>(want), &got, nullptr) ||
          got == 0) {
        return std::nullopt;  // failed, or shrank while read
      }
      filled += got;
    }
    return bytes;
  }

  std::optional<FileIdentity> identify(const std::string& path) const override {
    const std::optional<std::wstring> wide = usablePath(path);
    if (!wide) return std::nullopt;
    const Handle file(openForReading(*wide, 0));  // attributes only
    if (!file.valid()) return std::nullopt;
    return identityOf(file.get());
  }
};

}  // namespace

const FileReader& systemFileReader() {
  static const SystemFileReader reader;
  return reader;
}

}  // namespace vemo::os
