// Linux needs no hold: static destructors run outside any lock that a
// thread's exit takes, so the timer's destructor joins its thread there.
#include "platform/os/module_hold.h"

namespace vemo::os {

ModuleHold ModuleHold::ofThisCode() { return ModuleHold(); }

void ModuleHold::release() { module_ = nullptr; }

}  // namespace vemo::os
