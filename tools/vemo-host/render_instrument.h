// vemo-host render, second stage: the instrument loaded and made ready to
// play as a host prepares one: loaded, checked, given the rate and block size,
// the program restored, then switched on.
#pragma once

#include <iosfwd>
#include <memory>

#include "platform/vst/hosted_plugin.h"
#include "tools/vemo-host/render_plan.h"
#include "tools/vemo-host/tool_host.h"

namespace vemo::host {

// Outputs (or inputs) beyond this many are taken for a broken plug-in.
constexpr int32_t kMaxPins = 1024;

// Loads the plug-in and checks what it declares; on a refusal says why on err
// and returns its exit code (kExitOk otherwise, with `plugin` set).
int loadInstrument(const RenderOptions& options, const RenderPlan& plan, ToolHost& host,
                   std::unique_ptr<vst::HostedPlugin>& plugin, std::ostream& err);

// Sets the rate and block size, restores the plan's program, fills the drum
// machine's effect slots asked for and switches the plug-in on (resume, start process); on a
// refusal says why on err and returns its exit code.
int startInstrument(const RenderOptions& options, const RenderPlan& plan, vst::HostedPlugin& plugin,
                    std::ostream& err);

}  // namespace vemo::host
