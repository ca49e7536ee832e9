// Output files on Windows: CreateFileW with CREATE_NEW (fails on anything at
// the path), handed to the C runtime as a FILE; MoveFileExW replacing the
// target; DeleteFileW. Paths are UTF-8 here, UTF-16 at the system.
#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>

#include "platform/os/output_files.h"
#include "platform/os/windows_text.h"

namespace vemo::os {
namespace {

std::optional<std::wstring> widePath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  return windows::wideFromUtf8(path);
}

}  // namespace

std::FILE* createNewFile(const std::string& path) {
  const auto wide = widePath(path);
  if (!wide) return nullptr;
  const HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = ::_fdopen(descriptor, "wb");
  if (file == nullptr) ::_close(descriptor);  // closes the handle too
  return file;
}

bool replaceFile(const std::string& from, const std::string& to) {
  const auto source = widePath(from);
  const auto target = widePath(to);
  return source && target &&
         ::MoveFileExW(source->c_str(), target->c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool removeFile(const std::string& path) {
  const auto wide = widePath(path);
  return wide && ::DeleteFileW(wide->c_str()) != 0;
}

}  // namespace vemo::os
