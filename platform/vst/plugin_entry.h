// Entry glue of a deliverable. Each plug-in module defines
// createEffectInstance; the glue (plugin_entry.cpp, compiled into every
// module by vemo_add_plugin) exports VSTPluginMain and its legacy alias main.
#pragma once

#include "platform/vst/audio_effect.h"

namespace vst {

// Builds the module's plug-in object for a host whose version query answered
// hostVersion (never 0). Returns null when it cannot be built.
AudioEffect* createEffectInstance(audioMasterCallback host, int32_t hostVersion);

}  // namespace vst
