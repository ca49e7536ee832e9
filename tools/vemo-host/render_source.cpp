/*
 * Supplies the block loop with each block's MIDI events and, when following a tempo map, sets the
 * host's tempo before the block. The constructor sizes a record array and a VstEvents buffer for
 * the busiest block. prepare then only refills them, walking the plan's time-ordered events with a
 * cursor that survives between calls. Blocks must be asked for in order and without overlap.
 */
#include "tools/vemo-host/render_source.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace vemo::host {
namespace {

// The most events any one block will carry.
std::size_t largestBlockLoad(const std::vector<ScheduledEvent>& events, std::uint64_t blockSize) {
  // Events are in time order, so one block's events are adjacent. With block size 512, frames 0,
  // 100 and 600 fall in blocks 0, 0 and 1, giving 2.
  std::size_t largest = 0;
  std::size_t count = 0;
  std::uint64_t block = 0;
  for (const ScheduledEvent& event : events) {
    const std::uint64_t eventBlock = event.frame / blockSize;
    count = eventBlock == block ? count + 1 : 1;
    block = eventBlock;
    largest = std::max(largest, count);
  }
  return largest;
}

}  // namespace

RenderSource::RenderSource(const RenderPlan& plan, ToolHost& host, std::size_t blockSize)
    : plan_(plan), host_(host) {
  const std::size_t capacity = largestBlockLoad(plan.events, blockSize);
  records_.resize(capacity);
  storage_ =
      std::make_unique<std::byte[]>(offsetof(vst::VstEvents, events) +
                                    std::max<std::size_t>(capacity, 2) * sizeof(vst::VstEvent*));
  list_ = new (storage_.get()) vst::VstEvents{};
  auto** slots =
      reinterpret_cast<vst::VstEvent**>(storage_.get() + offsetof(vst::VstEvents, events));
  for (std::size_t i = 0; i < capacity; ++i) {
    records_[i].type = vst::kVstMidiType;
    records_[i].byteSize = sizeof(vst::VstMidiEvent);
    // Each slot points at its own fixed record, so prepare only rewrites record contents and never
    // the pointers.
    slots[i] = reinterpret_cast<vst::VstEvent*>(&records_[i]);
  }
}

vst::VstEvents* RenderSource::prepare(std::uint64_t start, std::size_t frames,
                                      std::span<float* const>) {
  // The tempo and quarter position are taken at the block's start time and then hold for the whole
  // block.
  if (plan_.followsFileTempo) {
    const double time = static_cast<double>(start) / plan_.sampleRate;
    host_.setTempo(plan_.tempoMap.bpmAt(time), plan_.tempoMap.quartersAt(time));
  }
  list_->numEvents = 0;
  const std::vector<ScheduledEvent>& events = plan_.events;
  // nextEvent_ keeps its place between calls, so each event is sent once. Blocks starting at
  // multiples of the block size never carry more events than the records hold.
  for (; nextEvent_ < events.size() && events[nextEvent_].frame < start + frames; ++nextEvent_) {
    vst::VstMidiEvent& record = records_[static_cast<std::size_t>(list_->numEvents++)];
    // The offset is relative to the block: start 1024 and frame 1100 give 76.
    record.deltaFrames = static_cast<int32_t>(events[nextEvent_].frame - start);
    for (std::size_t i = 0; i < 3; ++i) {
      record.midiData[i] = static_cast<char>(events[nextEvent_].bytes[i]);
    }
  }
  // A block without events returns null rather than an empty list.
  return list_->numEvents > 0 ? list_ : nullptr;
}

}  // namespace vemo::host
