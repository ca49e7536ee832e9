/*
 * Releases the hold on destruction and on move assignment, except on self-assignment.
 */
#include "platform/os/module_hold.h"

namespace vemo::os {

ModuleHold::~ModuleHold() { release(); }

ModuleHold& ModuleHold::operator=(ModuleHold&& other) noexcept {
  if (this != &other) {
    release();
    module_ = other.module_;
    other.module_ = nullptr;
  }
  return *this;
}

}  // namespace vemo::os
