// vemo-host edit and screenshot in a build without editors (the GUI kit's
// window backend exists for X11 only): a clear refusal.
#include <ostream>

#include "tools/vemo-host/edit_command.h"
#include "tools/vemo-host/plugin_loading.h"

namespace vemo::host {

const char kEditUsage[] =
    "  vemo-host edit, vemo-host screenshot\n"
    "      not in this build: editor windows need the X11 build\n";

int runEdit(const EditOptions& /*options*/, std::ostream& /*out*/, std::ostream& err) {
  err << "vemo-host: this build has no editor windows (they need the X11 build)\n";
  return kExitFailure;
}

}  // namespace vemo::host
