#include "tools/vemo-host/render_instrument.h"

#include <ostream>

#include "tools/vemo-host/drum_slots.h"
#include "tools/vemo-host/plugin_loading.h"

namespace vemo::host {
namespace {

bool refusesMidi(const vst::HostedPlugin& plugin) {
  return plugin.canDo("receiveVstEvents") < 0 && plugin.canDo("receiveVstMidiEvent") < 0;
}

// The vendor string of the suite's plug-ins.
constexpr const char* kOwnVendor = "VEMO";

// Hands the program's chunk to the plug-in as a host restoring a project
// does. False (with the reason on err) when the plug-in keeps no chunks, or
// is one of ours and refuses the chunk.
bool restoreProgram(const vst::HostedPlugin& plugin, const ProgramFile& program,
                    const std::string& path, std::ostream& err) {
  if (!plugin.hasFlag(vst::effFlagsProgramChunks)) {
    err << "vemo-host: the plug-in does not keep its programs as chunks, so it cannot take the "
           "program file \""
        << path << "\"\n";
    return false;
  }
  if (program.pluginId != plugin.uniqueId()) {
    err << "vemo-host: note: the program file \"" << path << "\" was saved by plug-in '"
        << uniqueIdText(program.pluginId) << "', this one is '" << uniqueIdText(plugin.uniqueId())
        << "'; handing it over anyway\n";
  }
  if (plugin.setChunk(program.chunk(), true)) return true;
  // Our own plug-ins answer 0 only when they refuse the chunk (and then
  // keep their state): rendering on would make a file of the wrong sound.
  // Many other plug-ins answer 0 whatever they did, so for them it is only
  // worth a note.
  if (plugin.vendorString() == kOwnVendor) {
    err << "vemo-host: the plug-in refused the program \"" << path
        << "\": it did not take the program's chunk, so nothing was rendered\n";
    return false;
  }
  err << "vemo-host: note: the plug-in did not confirm that it took the program \"" << path
      << "\"\n";
  return true;
}

}  // namespace

int loadInstrument(const RenderOptions& options, const RenderPlan& plan, ToolHost& host,
                   std::unique_ptr<vst::HostedPlugin>& plugin, std::ostream& err) {
  plugin = loadPlugin(options.pluginPath, host, err);
  if (!plugin) return kExitPluginError;
  if (plugin->numOutputs() < 1) {
    err << "vemo-host: the plug-in has no outputs\n";
    return kExitPluginError;
  }
  if (plugin->numOutputs() > kMaxPins || plugin->numInputs() > kMaxPins) {
    err << "vemo-host: the plug-in declares " << plugin->numInputs() << " inputs and "
        << plugin->numOutputs() << " outputs, more than vemo-host takes (" << kMaxPins << ")\n";
    return kExitPluginError;
  }
  if (plan.playsMidi && refusesMidi(*plugin)) {
    err << "vemo-host: note: the plug-in says it does not take MIDI events; sending them anyway\n";
  }
  return kExitOk;
}

int startInstrument(const RenderOptions& options, const RenderPlan& plan, vst::HostedPlugin& plugin,
                    std::ostream& err) {
  plugin.setSampleRate(static_cast<float>(plan.sampleRate));
  plugin.setBlockSize(options.blockSize);
  if (plan.hasProgram && !restoreProgram(plugin, plan.program, options.programPath, err)) {
    // A plug-in without chunks cannot take any program; one that refuses this
    // program's chunk was given a bad file.
    return plugin.hasFlag(vst::effFlagsProgramChunks) ? kExitFileError : kExitPluginError;
  }
  if (!fillDrumSlots(plugin, options.slots, options.slotParameters, options.synthTracks, err))
    return kExitPluginError;
  plugin.resume();
  plugin.startProcess();
  return kExitOk;
}

}  // namespace vemo::host
