// A shared library loaded at run time and unloaded when the object goes away.
#pragma once

#include <string>
#include <string_view>

namespace vemo::os {

class SharedLibrary {
 public:
  // File name extension of shared libraries on this system, with its dot.
  static std::string_view extension();

  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library with all its symbols resolved now and kept local to it;
  // a library already held is unloaded first. A path without '/' is searched
  // the system's way, so callers pass full paths for plug-ins. On failure
  // error() tells why.
  bool open(const std::string& path);

  // Unloads the library. Nothing obtained from symbol() may be used afterwards.
  void close();

  bool isOpen() const { return handle_ != nullptr; }

  // The address of an exported symbol, or null when it is absent or nothing is loaded.
  void* symbol(const char* name) const;

  template <typename Function>
  Function function(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

  // Why the last open failed; empty after a successful open.
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace vemo::os
