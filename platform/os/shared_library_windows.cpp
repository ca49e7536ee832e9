// SharedLibrary on Windows: LoadLibraryExW, GetProcAddress, FreeLibrary. A
// full path is loaded with its own folder searched for the libraries it
// needs, as hosts load plug-ins; no error dialog is shown for a library that
// cannot be loaded.
#include <windows.h>

#include "platform/os/shared_library.h"
#include "platform/os/windows_text.h"

namespace vemo::os {

std::string_view SharedLibrary::extension() { return ".dll"; }

bool SharedLibrary::open(const std::string& path) {
  close();
  error_.clear();
  if (path.empty()) {
    error_ = "no library path given";
    return false;
  }
  const std::optional<std::wstring> wide = windows::wideFromUtf8(path);
  if (!wide || wide->find(L'\0') != std::wstring::npos) {
    error_ = "the library path is not valid text";
    return false;
  }
  const bool hasFolder = path.find_first_of("/\\") != std::string::npos;
  DWORD previousMode = 0;
  ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
  HMODULE module =
      ::LoadLibraryExW(wide->c_str(), nullptr, hasFolder ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
  const DWORD error = module == nullptr ? ::GetLastError() : 0;
  ::SetThreadErrorMode(previousMode, nullptr);
  if (module == nullptr) {
    error_ = path + ": " + windows::systemErrorText(error);
    return false;
  }
  handle_ = reinterpret_cast<void*>(module);
  return true;
}

void SharedLibrary::close() {
  if (handle_ != nullptr) {
    ::FreeLibrary(reinterpret_cast<HMODULE>(handle_));
    handle_ = nullptr;
  }
}

void* SharedLibrary::symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
}

}  // namespace vemo::os
