// What the drum machine sends to the instrument in its instrument slot: note
// events (track t plays note 36 + t) and the tracks' values under private
// parameter indices, delivered by the render just before the instrument
// processes its block. Track t's sound is the instrument's output 2 + t.
//
// Notes. The render's own notes (step clock, all notes off) go to a list
// only the render touches; notes from other threads (previews, the play
// switch) go to a second list behind a short lock that the render only ever
// tries: when it is busy, those notes come one block later. Both lists hold
// kInstrumentEventCapacity notes (a full list drops the newest). At delivery
// the notes are ordered by deltaFrames; those due in the block go out as one
// VstEvents block built in place, later ones wait for their block.
//
// The note lists and the block handed to the instrument (about 28 KiB) are
// made by prepare() on the host thread before an instrument first goes into
// the slot, and kept until the link goes: an instance that never hosts an
// instrument does not carry them, and notes posted before then are dropped
// (no instrument could hear them).
//
// Parameters. Each private index has one cell holding its latest value and
// a changed flag: any thread writes, the render sends what changed (values
// that change twice within a block are sent once, with the later value).
// Private indices reach only an instrument that declares itself ours
// (vendor "VEMO"); to any other plug-in they could index past its
// parameters.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/vst/vst_abi.h"

namespace vemo::drum {

class HostedSlot;

inline constexpr int kInstrumentTracks = 16;
inline constexpr int kInstrumentFirstNote = 36;    // track t plays note 36 + t
inline constexpr int kInstrumentFirstChannel = 2;  // and sounds from output 2 + t
inline constexpr int kInstrumentEventCapacity = 512;

// The private parameter indices the instrument hears.
namespace instrument_parameter {
inline constexpr int32_t kSelectedTrack = 0x10000;  // its editor was opened for that track
inline constexpr int32_t kKnobMode = 0x10001;       // 0, 1 or 2
inline constexpr int32_t kTune = 0x10010;           // + t: semitones
inline constexpr int32_t kTuneVelocity = 0x10020;   // + t: int(value·10)/10
inline constexpr int32_t kChoke = 0x10030;          // + i: 0, track i is cut
inline constexpr int32_t kLevelVelocity = 0x10040;  // + t
inline constexpr int32_t kLevelVelocityShort = 62;  // the last level velocity changed
inline constexpr int32_t kTuneScale = 0x10050;      // + 12·t + k: flag k of track t, 0 or 1
}  // namespace instrument_parameter

// The vendor string of the instruments that take the private indices.
inline constexpr const char* kPrivateParameterVendor = "VEMO";

// One note for the instrument.
struct InstrumentNote {
  int32_t deltaFrames = 0;
  uint8_t status = 0;
  uint8_t note = 0;
  uint8_t velocity = 0;
};

// A fixed list of notes (no allocation).
class InstrumentNoteList {
 public:
  bool push(const InstrumentNote& note);  // false (dropped) when full
  int size() const { return count_; }
  const InstrumentNote& operator[](int i) const { return notes_[static_cast<size_t>(i)]; }
  InstrumentNote& operator[](int i) { return notes_[static_cast<size_t>(i)]; }
  void clear() { count_ = 0; }
  void truncate(int count) { count_ = count; }

 private:
  std::array<InstrumentNote, kInstrumentEventCapacity> notes_{};
  int count_ = 0;
};

class InstrumentLink {
 public:
  InstrumentLink();
  InstrumentLink(const InstrumentLink&) = delete;
  InstrumentLink& operator=(const InstrumentLink&) = delete;

  // Host thread: makes the note buffers if they are not there yet; call it
  // before an instrument is published (never from the render).
  void prepare();

  // A note from the render's own thread (step clock, event dispatch).
  bool postFromRender(const InstrumentNote& note);
  // A note from any other thread (previews, the play switch); waits only
  // for another append or a delivery to finish.
  bool post(const InstrumentNote& note);

  // A private parameter's new value (any thread); indices outside the
  // table above are ignored.
  void setParameter(int32_t index, float value);

  // Render: sends the changed parameters and the notes due within frames to
  // the instrument; the others move on by frames.
  void deliver(HostedSlot& instrument, int32_t frames);
  // Render: the slot is empty; everything pending is dropped.
  void discard();

  // Notes waiting in the render's list (tests).
  int pendingFromRender() const;

  // The spin lock of the shared list (tests hold it to see a busy render).
  void lockShared();
  void unlockShared();

 private:
  static constexpr int kCells = 2 + 4 * kInstrumentTracks + 1 + 12 * kInstrumentTracks;
  static constexpr int kWords = (kCells + 63) / 64;
  static int cellOf(int32_t index);
  static int32_t indexOf(int cell);
  bool tryLockShared();
  void sendParameters(HostedSlot& instrument);

  // The block handed to effProcessEvents: the header with room for every
  // pointer, and the records.
  struct EventBlock {
    int32_t numEvents = 0;
    intptr_t reserved = 0;
    vst::VstEvent* events[kInstrumentEventCapacity] = {};
  };
  struct NoteBuffers {
    NoteBuffers();
    InstrumentNoteList renderNotes;  // the render's thread only
    InstrumentNoteList sharedNotes;  // behind sharedLock_
    EventBlock block;
    std::array<vst::VstMidiEvent, kInstrumentEventCapacity> records{};
  };

  std::once_flag prepared_;
  std::unique_ptr<NoteBuffers> ownedBuffers_;
  std::atomic<NoteBuffers*> buffers_{nullptr};  // set once by prepare()
  std::atomic<bool> sharedLock_{false};

  std::array<std::atomic<float>, kCells> values_;
  std::array<std::atomic<uint64_t>, kWords> changed_{};
};

}  // namespace vemo::drum
