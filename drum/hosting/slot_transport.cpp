/*
 * Answers hosted plug-ins' time requests. beginBlock copies the block's time info and marks this
 * transport as rendering on the calling thread. endBlock publishes tempo and position through
 * atomics and clears that mark. timeInfo returns the block copy on the rendering thread, or
 * otherwise a per-thread record built from the last published values, so each beginBlock must be
 * paired with endBlock on the same thread.
 */
#include "drum/hosting/slot_transport.h"

namespace vemo::drum {
namespace {

// True on a thread while it renders a block of the drum machine.
thread_local const SlotTransport* renderingTransport = nullptr;

}  // namespace

SlotTransport::SlotTransport() {
  block_.sampleRate = 44100.0;
  block_.tempo = 120.0;
}

void SlotTransport::beginBlock(const vst::VstTimeInfo& time) {
  block_ = time;
  renderingTransport = this;
}

void SlotTransport::endBlock() {
  lastTempo_.store(block_.tempo, std::memory_order_relaxed);
  lastSamplePos_.store(block_.samplePos, std::memory_order_relaxed);
  renderingTransport = nullptr;
}

vst::VstTimeInfo* SlotTransport::timeInfo() {
  if (renderingTransport == this) return &block_;
  thread_local vst::VstTimeInfo other{};
  // The record is thread_local and rebuilt on every call, so each thread gets a fresh record and
  // no field from an earlier call survives.
  other = vst::VstTimeInfo{};
  other.sampleRate = sampleRate();
  other.tempo = lastTempo_.load(std::memory_order_relaxed);
  other.samplePos = lastSamplePos_.load(std::memory_order_relaxed);
  other.ppqPos =
      other.sampleRate > 0.0 ? other.samplePos / other.sampleRate * other.tempo / 60.0 : 0.0;
  other.timeSigNumerator = 4;
  other.timeSigDenominator = 4;
  // No playing flag is set, so this record describes a stopped transport.
  other.flags = vst::kVstTempoValid | vst::kVstPpqPosValid | vst::kVstTimeSigValid;
  return &other;
}

}  // namespace vemo::drum
