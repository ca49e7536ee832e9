// A counted reference to the DLL (or program) that contains this code:
// FreeLibrary by the host then only drops the host's own reference.
#include <windows.h>

#include "platform/os/module_hold.h"

namespace vemo::os {

ModuleHold ModuleHold::ofThisCode() {
  static const char anchor = 0;  // any address inside this module
  HMODULE module = nullptr;
  if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(&anchor), &module) == 0) {
    return ModuleHold();
  }
  return ModuleHold(module);
}

void ModuleHold::release() {
  if (module_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(module_));
  module_ = nullptr;
}

}  // namespace vemo::os
