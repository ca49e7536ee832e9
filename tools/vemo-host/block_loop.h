// The block loop every command that runs audio through a plug-in shares
// (process, render): the plug-in's buffers made up front, a source that fills
// the inputs, moves the transport and hands over the events of each block, the
// time spent inside the plug-in, and the output written block by block.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/vst/hosted_plugin.h"
#include "tools/vemo-host/output_file.h"
#include "tools/vemo-host/render_progress.h"
#include "tools/vemo-host/tool_host.h"

namespace vemo::host {

// What a command puts into each block.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // Before the block of `frames` frames from `start`: fills the plug-in's
  // inputs (each holds the block size) and sets the transport; returns the
  // events of the block, or null for none. Called on the loop's thread, with
  // everything it touches made beforehand.
  virtual vst::VstEvents* prepare(std::uint64_t start, std::size_t frames,
                                  std::span<float* const> inputs) = 0;
};

// A source of silence with no events (an instrument playing on its own).
class SilentSource : public BlockSource {
 public:
  vst::VstEvents* prepare(std::uint64_t, std::size_t, std::span<float* const>) override {
    return nullptr;
  }
};

struct BlockLoopResult {
  std::chrono::steady_clock::duration busy{};  // inside processEvents and processReplacing
  bool written = true;                         // false: the output refused a block (see its error)
};

// Runs totalFrames frames through the plug-in in blocks of blockSize, after
// each block moving the host's transport on, handing the first
// output.channels() outputs to the output and updating the progress line.
// Stops at the first block the output cannot write.
BlockLoopResult runBlocks(vst::HostedPlugin& plugin, ToolHost& host, std::uint64_t totalFrames,
                          std::size_t blockSize, BlockSource& source, OutputFile& output,
                          RenderProgress* progress = nullptr);

}  // namespace vemo::host
