/*
 * Loads and opens plug-ins for the commands, and shows a four-byte unique ID as text, most
 * significant byte first.
 */
#include "tools/vemo-host/plugin_loading.h"

#include <cstdio>
#include <ostream>

namespace vemo::host {

std::unique_ptr<vst::HostedPlugin> loadPlugin(const std::string& path, vst::HostContext& context,
                                              std::ostream& err) {
  vst::LoadResult result = vst::HostedPlugin::load(path, context);
  if (!result.plugin) {
    err << "vemo-host: " << result.message << "\n";
    return nullptr;
  }
  // Opened here, so every command receives a plug-in that is already open.
  result.plugin->open();
  return std::move(result.plugin);
}

std::string uniqueIdText(int32_t id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<unsigned char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    // Printable ASCII is kept and other bytes become \xNN, so an ID of 0x41424300 reads "ABC\x00".
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
      text += escaped;
    }
  }
  return text;
}

}  // namespace vemo::host
