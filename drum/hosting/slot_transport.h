// The transport the hosted plug-ins see through audioMasterGetTime.
//
// The drum machine's time info is only valid inside its render call, and
// the plug-ins keep the record's address in their user field no longer (it is
// ours: the host side routes callbacks through it). So the render copies the
// time info once per block into this record and answers the plug-ins it
// runs with it. A plug-in asking from another thread (its editor, the
// loading thread) gets a record of its own thread with the last block's
// rate, tempo and position, transport stopped.
#pragma once

#include <atomic>

#include "platform/vst/vst_abi.h"

namespace vemo::drum {

class SlotTransport {
 public:
  SlotTransport();

  // Render side: the time info of this block (copied), and the block's end.
  void beginBlock(const vst::VstTimeInfo& time);
  void endBlock();

  // The record a plug-in gets on the calling thread.
  vst::VstTimeInfo* timeInfo();

  // Rate and block size the plug-ins are told (audioMasterGetSampleRate,
  // audioMasterGetBlockSize).
  void setSampleRate(float rate) { sampleRate_.store(rate, std::memory_order_relaxed); }
  float sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
  void setBlockSize(int32_t size) { blockSize_.store(size, std::memory_order_relaxed); }
  int32_t blockSize() const { return blockSize_.load(std::memory_order_relaxed); }

 private:
  vst::VstTimeInfo block_{};  // written and read on the render thread only
  std::atomic<double> lastTempo_{120.0};
  std::atomic<double> lastSamplePos_{0.0};
  std::atomic<float> sampleRate_{44100.0f};
  std::atomic<int32_t> blockSize_{1024};
};

}  // namespace vemo::drum
