/*
 * Drives a hosted plug-in through totalFrames in blocks. For each block the source fills the
 * inputs and supplies events, the plug-in processes them, the host's clock advances and the output
 * file takes the result. Time spent inside the plug-in calls is summed into busy.
 */
#include "tools/vemo-host/block_loop.h"

#include <algorithm>

namespace vemo::host {

BlockLoopResult runBlocks(vst::HostedPlugin& plugin, ToolHost& host, std::uint64_t totalFrames,
                          std::size_t blockSize, BlockSource& source, OutputFile& output,
                          RenderProgress* progress) {
  // Every input and output the plug-in declares gets a buffer of the block size.
  std::vector<std::vector<float>> inputBuffers(
      static_cast<std::size_t>(std::max(plugin.numInputs(), 0)),
      std::vector<float>(blockSize, 0.0f));
  std::vector<std::vector<float>> outputBuffers(
      static_cast<std::size_t>(std::max(plugin.numOutputs(), 0)),
      std::vector<float>(blockSize, 0.0f));
  std::vector<float*> inputs, outputs;
  for (auto& buffer : inputBuffers) inputs.push_back(buffer.data());
  for (auto& buffer : outputBuffers) outputs.push_back(buffer.data());

  BlockLoopResult result;
  for (std::uint64_t start = 0; start < totalFrames; start += blockSize) {
    // The last block may be shorter: 1000 frames in blocks of 256 end with 232.
    const auto frames =
        static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, totalFrames - start));
    vst::VstEvents* events = source.prepare(start, frames, inputs);
    const auto before = std::chrono::steady_clock::now();
    // Events are delivered before processReplacing so that they apply to this block.
    if (events != nullptr && events->numEvents > 0) plugin.processEvents(events);
    plugin.processReplacing(inputs.data(), outputs.data(), static_cast<int32_t>(frames));
    result.busy += std::chrono::steady_clock::now() - before;
    host.advance(static_cast<int32_t>(frames));
    // A failed write stops the loop with written false; progress is still finished below.
    if (!output.write(outputs.data(), frames)) {
      result.written = false;
      break;
    }
    if (progress != nullptr) progress->update(start + frames);
  }
  if (progress != nullptr) progress->finish();
  return result;
}

}  // namespace vemo::host
