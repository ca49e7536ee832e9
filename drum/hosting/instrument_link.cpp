/*
 * Carries the drum machine's notes and private parameter values to a hosted instrument once per
 * render block. kRanges maps parameter indices onto a dense table of cells, each with a value and
 * a bit in changed_. Notes go to one of two fixed lists: the render's own, or a shared one behind
 * a spin lock. deliver() sends the changed cells, merges the shared notes when the lock is free,
 * sorts the notes by deltaFrames and hands the due ones over in one event block. Until prepare()
 * has made the buffers, every note is dropped.
 */
#include "drum/hosting/instrument_link.h"

#include <algorithm>
#include <cstddef>
#include <thread>

#include "drum/hosting/hosted_slot.h"

namespace vemo::drum {
namespace {

using namespace instrument_parameter;

// The cells of the parameter table, in index order within each range.
constexpr int kSelectedTrackCell = 0;
constexpr int kKnobModeCell = 1;
// The cells run 0–1 for the single values, 2–17 tune, 18–33 tune velocity, 34–49 choke, 50–65
// level velocity, 66 the short level velocity and 67–258 tune scale: 259 cells in all.
constexpr int kTuneCells = 2;
constexpr int kTuneVelocityCells = kTuneCells + kInstrumentTracks;
constexpr int kChokeCells = kTuneVelocityCells + kInstrumentTracks;
constexpr int kLevelVelocityCells = kChokeCells + kInstrumentTracks;
constexpr int kLevelVelocityShortCell = kLevelVelocityCells + kInstrumentTracks;
constexpr int kTuneScaleCells = kLevelVelocityShortCell + 1;
constexpr int kTuneScaleCount = 12 * kInstrumentTracks;

struct Range {
  int32_t first;
  int count;
  int cell;
};
// Each range maps index first + i to cell + i for i below count; kLevelVelocityShort is a plain
// index (62) among the high ones.
constexpr Range kRanges[] = {
    {kSelectedTrack, 1, kSelectedTrackCell},
    {kKnobMode, 1, kKnobModeCell},
    {kTune, kInstrumentTracks, kTuneCells},
    {kTuneVelocity, kInstrumentTracks, kTuneVelocityCells},
    {kChoke, kInstrumentTracks, kChokeCells},
    {kLevelVelocity, kInstrumentTracks, kLevelVelocityCells},
    {kLevelVelocityShort, 1, kLevelVelocityShortCell},
    {kTuneScale, kTuneScaleCount, kTuneScaleCells},
};

}  // namespace

bool InstrumentNoteList::push(const InstrumentNote& note) {
  // A full list drops the new note and keeps the earlier ones.
  if (count_ >= kInstrumentEventCapacity) return false;
  notes_[static_cast<size_t>(count_++)] = note;
  return true;
}

InstrumentLink::NoteBuffers::NoteBuffers() {
  // The asserts let the block be passed as VstEvents. Each event pointer is tied to its record
  // once here, so delivery only fills in the records.
  static_assert(offsetof(EventBlock, numEvents) == offsetof(vst::VstEvents, numEvents));
  static_assert(offsetof(EventBlock, events) == offsetof(vst::VstEvents, events));
  for (size_t i = 0; i < records.size(); ++i) {
    vst::VstMidiEvent& record = records[i];
    record.type = vst::kVstMidiType;
    record.byteSize = sizeof(vst::VstMidiEvent);
    record.flags = vst::kVstMidiEventIsRealtime;
    block.events[i] = reinterpret_cast<vst::VstEvent*>(&record);
  }
}

InstrumentLink::InstrumentLink() {
  static_assert(kTuneScaleCells + kTuneScaleCount == kCells);
  for (std::atomic<float>& value : values_) value.store(0.0f, std::memory_order_relaxed);
}

void InstrumentLink::prepare() {
  // call_once stops later calls from replacing buffers the render may hold; the release store
  // pairs with the acquire loads in post and deliver.
  std::call_once(prepared_, [this] {
    ownedBuffers_ = std::make_unique<NoteBuffers>();
    buffers_.store(ownedBuffers_.get(), std::memory_order_release);
  });
}

int InstrumentLink::pendingFromRender() const {
  const NoteBuffers* buffers = buffers_.load(std::memory_order_acquire);
  return buffers != nullptr ? buffers->renderNotes.size() : 0;
}

// Example: kTune + 3 falls in the third range and gives cell 2 + 3 = 5; indexOf(5) maps it back to
// kTune + 3.
int InstrumentLink::cellOf(int32_t index) {
  for (const Range& range : kRanges) {
    if (index >= range.first && index - range.first < range.count)
      return range.cell + (index - range.first);
  }
  return -1;
}

int32_t InstrumentLink::indexOf(int cell) {
  for (const Range& range : kRanges) {
    if (cell >= range.cell && cell - range.cell < range.count)
      return range.first + (cell - range.cell);
  }
  return -1;
}

bool InstrumentLink::postFromRender(const InstrumentNote& note) {
  NoteBuffers* buffers = buffers_.load(std::memory_order_acquire);
  return buffers != nullptr && buffers->renderNotes.push(note);
}

bool InstrumentLink::tryLockShared() {
  // exchange returns the previous value, so true means the lock was free and is now held.
  return !sharedLock_.exchange(true, std::memory_order_acquire);
}

void InstrumentLink::lockShared() {
  // Held only for an append or for moving the list into the render's.
  while (!tryLockShared()) std::this_thread::yield();
}

void InstrumentLink::unlockShared() { sharedLock_.store(false, std::memory_order_release); }

bool InstrumentLink::post(const InstrumentNote& note) {
  NoteBuffers* buffers = buffers_.load(std::memory_order_acquire);
  if (buffers == nullptr) return false;
  lockShared();
  const bool kept = buffers->sharedNotes.push(note);
  unlockShared();
  return kept;
}

void InstrumentLink::setParameter(int32_t index, float value) {
  const int cell = cellOf(index);
  if (cell < 0) return;
  // The value is stored before its flag is set with release, so a render that takes the flag with
  // acquire reads this value or a later one. Cell 66 sets bit 2 of word 1.
  values_[static_cast<size_t>(cell)].store(value, std::memory_order_relaxed);
  changed_[static_cast<size_t>(cell / 64)].fetch_or(uint64_t{1} << (cell % 64),
                                                    std::memory_order_release);
}

void InstrumentLink::sendParameters(HostedSlot& instrument) {
  const bool ours = instrument.takesPrivateParameters();
  for (int word = 0; word < kWords; ++word) {
    // The flags are cleared even for an instrument that is not ours, so changes made meanwhile are
    // dropped, not kept for later.
    uint64_t bits = changed_[static_cast<size_t>(word)].exchange(0, std::memory_order_acquire);
    while (bits != 0 && ours) {
      // Lowest set bit first, so cells go out in ascending order; bits &= bits - 1 clears that
      // bit.
      const int bit = __builtin_ctzll(bits);
      bits &= bits - 1;
      const int cell = word * 64 + bit;
      instrument.setParameter(indexOf(cell),
                              values_[static_cast<size_t>(cell)].load(std::memory_order_relaxed));
    }
  }
}

void InstrumentLink::deliver(HostedSlot& instrument, int32_t frames) {
  sendParameters(instrument);
  NoteBuffers* buffers = buffers_.load(std::memory_order_acquire);
  if (buffers == nullptr) return;
  InstrumentNoteList& renderNotes = buffers->renderNotes;

  // Notes from other threads join the render's when their list is free.
  if (tryLockShared()) {
    for (int i = 0; i < buffers->sharedNotes.size(); ++i) renderNotes.push(buffers->sharedNotes[i]);
    buffers->sharedNotes.clear();
    unlockShared();
  }
  const int count = renderNotes.size();
  if (count == 0) return;

  // Ordered by deltaFrames, equal ones in the order they came (an insertion
  // sort: the list is short and must not allocate).
  for (int i = 1; i < count; ++i) {
    const InstrumentNote note = renderNotes[i];
    int j = i;
    for (; j > 0 && renderNotes[j - 1].deltaFrames > note.deltaFrames; --j)
      renderNotes[j] = renderNotes[j - 1];
    renderNotes[j] = note;
  }

  int due = 0;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    InstrumentNote note = renderNotes[i];
    // With frames 256, a note at 300 waits with 44 left, and a late note (below 0) goes out at
    // frame 0. Compacting in place works because kept never passes i.
    if (note.deltaFrames < frames) {
      vst::VstMidiEvent& record = buffers->records[static_cast<size_t>(due++)];
      record.deltaFrames = std::max(note.deltaFrames, 0);
      record.midiData[0] = static_cast<char>(note.status);
      record.midiData[1] = static_cast<char>(note.note);
      record.midiData[2] = static_cast<char>(note.velocity);
      record.midiData[3] = 0;
    } else {
      note.deltaFrames -= frames;
      renderNotes[kept++] = note;
    }
  }
  renderNotes.truncate(kept);
  if (due == 0) return;
  // due is at most count, so it never exceeds the records whose pointers the block holds.
  buffers->block.numEvents = due;
  instrument.sendEvents(reinterpret_cast<vst::VstEvents*>(&buffers->block));
}

// The shared list is cleared only when its lock is free. Values stay; only their changed flags are
// dropped.
void InstrumentLink::discard() {
  NoteBuffers* buffers = buffers_.load(std::memory_order_acquire);
  if (buffers != nullptr) {
    buffers->renderNotes.clear();
    if (tryLockShared()) {
      buffers->sharedNotes.clear();
      unlockShared();
    }
  }
  for (std::atomic<uint64_t>& word : changed_) word.store(0, std::memory_order_relaxed);
}

}  // namespace vemo::drum
