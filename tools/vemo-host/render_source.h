// vemo-host render, third stage's input: each block's events from the plan,
// at their exact offsets, and the transport following the plan's tempo map.
// The event list is made up front for the busiest block; filling it never
// allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/vemo-host/block_loop.h"
#include "tools/vemo-host/render_plan.h"

namespace vemo::host {

class RenderSource : public BlockSource {
 public:
  RenderSource(const RenderPlan& plan, ToolHost& host, std::size_t blockSize);

  vst::VstEvents* prepare(std::uint64_t start, std::size_t frames,
                          std::span<float* const> inputs) override;

 private:
  const RenderPlan& plan_;
  ToolHost& host_;
  std::size_t nextEvent_ = 0;
  std::vector<vst::VstMidiEvent> records_;
  std::unique_ptr<std::byte[]> storage_;  // the VstEvents header and its pointers
  vst::VstEvents* list_;
};

}  // namespace vemo::host
