/*
 * Keeps the single kit lock as a function-local static, created on first use.
 */
#include "platform/gui/kit_lock.h"

namespace vemo::gui {

std::recursive_mutex& kitLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace vemo::gui
