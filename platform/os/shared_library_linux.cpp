// SharedLibrary on Linux: dlopen, dlsym, dlclose.
#include <dlfcn.h>

#include "platform/os/shared_library.h"

namespace vemo::os {

std::string_view SharedLibrary::extension() { return ".so"; }

bool SharedLibrary::open(const std::string& path) {
  // Any library already held is unloaded and the old error cleared before loading.
  close();
  error_.clear();
  if (path.empty()) {
    error_ = "no library path given";
    return false;
  }
  ::dlerror();
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = ::dlerror();
    error_ = reason != nullptr ? reason : "the library could not be loaded";
    return false;
  }
  return true;
}

void SharedLibrary::close() {
  if (handle_ != nullptr) {
    ::dlclose(handle_);
    // Reset so a second close, or the destructor after close, does not unload again.
    handle_ = nullptr;
  }
}

void* SharedLibrary::symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) {
    return nullptr;
  }
  return ::dlsym(handle_, name);
}

}  // namespace vemo::os
