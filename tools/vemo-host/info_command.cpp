/*
 * Loads a plug-in under a ToolHost fixed at 44100 Hz, 512-frame blocks and 120 BPM, then prints
 * its identity, its parameters and its programs to out. categoryName and flagNames turn the
 * plug-in's numeric category and flag word into text, and trimmed drops trailing spaces and tabs
 * from the texts the plug-in reports. runInfo returns kExitPluginError when loading fails, after
 * loadPlugin has said why on err, and kExitOk otherwise.
 */
#include "tools/vemo-host/info_command.h"

#include <cstdio>
#include <ostream>

#include "tools/vemo-host/plugin_loading.h"
#include "tools/vemo-host/tool_host.h"

namespace vemo::host {
namespace {

using namespace vst;

// Index 0 is "Unknown" too, so a category below 0, or at or past the table's 12 entries, reads the
// same as an unset one.
const char* categoryName(int32_t category) {
  static const char* const names[] = {"Unknown",     "Effect",         "Synth",  "Analysis",
                                      "Mastering",   "Spacializer",    "RoomFx", "SurroundFx",
                                      "Restoration", "OfflineProcess", "Shell",  "Generator"};
  if (category < 0 || category >= static_cast<int32_t>(std::size(names))) return "Unknown";
  return names[category];
}

// Names each known flag that is set, in table order and separated by spaces, and clears it from
// rest; any bits left are appended in hex, so HasEditor together with the extra bit 0x2 prints
// "HasEditor 0x2".
std::string flagNames(int32_t flags) {
  static const struct {
    int32_t flag;
    const char* name;
  } known[] = {
      {effFlagsHasEditor, "HasEditor"},         {effFlagsCanReplacing, "CanReplacing"},
      {effFlagsProgramChunks, "ProgramChunks"}, {effFlagsIsSynth, "IsSynth"},
      {effFlagsNoSoundInStop, "NoSoundInStop"}, {effFlagsCanDoubleReplacing, "CanDoubleReplacing"}};
  std::string text;
  int32_t rest = flags;
  for (const auto& entry : known) {
    if ((flags & entry.flag) == 0) continue;
    if (!text.empty()) text += ' ';
    text += entry.name;
    rest &= ~entry.flag;
  }
  // A leading space goes in only when a name came before; 32 bytes hold the space, "0x" and up to
  // eight hex digits.
  if (rest != 0) {
    char extra[32];
    std::snprintf(extra, sizeof(extra), "%s0x%X", text.empty() ? "" : " ",
                  static_cast<unsigned>(rest));
    text += extra;
  }
  // A zero flag word prints "none" rather than an empty field.
  return text.empty() ? "none" : text;
}

// Plug-ins often pad their texts with spaces.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

}  // namespace

int runInfo(const std::string& pluginPath, std::ostream& out, std::ostream& err) {
  // runInfo only queries the plug-in and runs no audio through it.
  ToolHost host(44100.0, 512, 120.0);
  std::unique_ptr<HostedPlugin> plugin = loadPlugin(pluginPath, host, err);
  if (!plugin) return kExitPluginError;

  // %08X zero-pads, so an ID of 1 prints as 0x00000001 while uniqueIdText shows its bytes as
  // \x00\x00\x00\x01.
  char id[16];
  std::snprintf(id, sizeof(id), "0x%08X", static_cast<uint32_t>(plugin->uniqueId()));
  out << "Plug-in:    " << pluginPath << "\n"
      << "Effect:     " << plugin->effectName() << "\n"
      << "Vendor:     " << plugin->vendorString() << "\n"
      << "Product:    " << plugin->productString() << "\n"
      << "Version:    " << plugin->vendorVersion() << " (VST " << plugin->vstVersion() << ")\n"
      << "Unique ID:  " << uniqueIdText(plugin->uniqueId()) << " (" << id << ")\n"
      << "Category:   " << categoryName(plugin->category()) << "\n"
      << "Inputs:     " << plugin->numInputs() << "\n"
      << "Outputs:    " << plugin->numOutputs() << "\n"
      << "Latency:    " << plugin->initialDelay() << " samples\n"
      << "Flags:      " << flagNames(plugin->flags()) << "\n";

  out << "Parameters: " << plugin->numParams() << "\n";
  for (int32_t i = 0; i < plugin->numParams(); ++i) {
    char value[32];
    // The raw normalised value, four decimals, goes in brackets after the plug-in's own display
    // text.
    std::snprintf(value, sizeof(value), "%.4f", plugin->getParameter(i));
    std::string display = trimmed(plugin->parameterDisplay(i));
    const std::string label = trimmed(plugin->parameterLabel(i));
    // The label is appended only when it is non-empty after trimming, so a value without a unit
    // has no stray trailing space.
    if (!label.empty()) display += " " + label;
    char index[16];
    // %5d right-aligns the index in five columns so names line up.
    std::snprintf(index, sizeof(index), "%5d", i);
    out << index << "  " << plugin->parameterName(i) << " = " << display << "  [" << value << "]\n";
  }

  out << "Programs:   " << plugin->numPrograms() << "\n";
  for (int32_t i = 0; i < plugin->numPrograms(); ++i) {
    std::string name;
    if (!plugin->programNameIndexed(i, name)) {
      // Plug-ins without indexed names answer through the current program.
      const int32_t current = plugin->program();
      // The program that was current is restored after each read, so listing the names leaves the
      // plug-in on the program it started with.
      plugin->setProgram(i);
      name = plugin->programName();
      plugin->setProgram(current);
    }
    char index[16];
    std::snprintf(index, sizeof(index), "%5d", i);
    out << index << "  " << name << "\n";
  }
  return kExitOk;
}

}  // namespace vemo::host
