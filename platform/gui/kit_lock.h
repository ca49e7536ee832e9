// The kit-wide lock: serialises the window backends' event threads and the
// host's editor calls (open, close, idle) on the frames and views of one
// loaded library. Never hold it while calling the host.
#pragma once

#include <mutex>

namespace vemo::gui {

std::recursive_mutex& kitLock();

}  // namespace vemo::gui
