// Loading a plug-in for a command, with the user-facing error and exit code.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "platform/vst/hosted_plugin.h"

// What the commands load, as usage texts name it: a library of this system.
#if defined(_WIN32)
#define VEMO_HOST_PLUGIN_FILE "PLUGIN.dll"
#else
#define VEMO_HOST_PLUGIN_FILE "PLUGIN.so"
#endif

namespace vemo::host {

enum ExitCode {
  kExitOk = 0,
  kExitFailure = 1,
  kExitUsage = 2,
  kExitPluginError = 3,
  kExitFileError = 4,
};

// Loads and opens the plug-in; on failure prints why to err and returns null.
std::unique_ptr<vst::HostedPlugin> loadPlugin(const std::string& path, vst::HostContext& context,
                                              std::ostream& err);

// The unique ID as its four characters (others shown as \xNN).
std::string uniqueIdText(int32_t id);

}  // namespace vemo::host
