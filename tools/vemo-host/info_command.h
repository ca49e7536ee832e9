#pragma once

#include <iosfwd>
#include <string>

namespace vemo::host {

// vemo-host info PLUGIN: identity, parameters and programs.
int runInfo(const std::string& pluginPath, std::ostream& out, std::ostream& err);

}  // namespace vemo::host
