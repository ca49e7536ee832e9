// The drum machine's five plug-in slots (send 1, send 2, insert 1, insert 2,
// instrument): loading and emptying them, their state in the program chunk,
// and what the render takes from them.
//
// Lifetimes. A new plug-in is loaded, brought up and given its state outside
// the edit lock, then published with one atomic pointer store while the
// lock is raised. The plug-in it replaces is freed only once the render has
// been seen outside the block that may have taken it; when that is not seen
// in time it is parked and freed by a later operation, never while the
// render may still call it.
//
// Safe restore. A library path read from a chunk is loaded only when it is
// trusted (effect_paths.h). A slot whose library is refused, missing or not
// an effect stays dormant: its stored path, program and state are written
// back unchanged by the next capture, and the reason is reported.
//
// Threads: the render calls beginBlock/endBlock; everything else runs on
// the user-interface side (serialised here by a mutex).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drum/files/program_chunk.h"
#include "drum/hosting/effect_paths.h"
#include "drum/hosting/hosted_effect.h"
#include "drum/hosting/hosted_slot.h"
#include "drum/hosting/slot_transport.h"

namespace vemo::os {
class Clock;
}

namespace vemo::drum {

// The drum machine's edit lock as the slots use it: while raised the render
// is silent and takes no plug-in.
class RenderGate {
 public:
  virtual ~RenderGate() = default;
  virtual void raise() = 0;
  virtual void lower() = 0;
  // Host thread, before an instrument is published into its slot (the lock
  // not raised): whatever the render needs to feed it is made here.
  virtual void prepareInstrument() {}
};

enum class SlotState { Empty, Live, Dormant };

struct SlotStatus {
  SlotState state = SlotState::Empty;
  std::string path;       // the library (Live), or the stored path (Dormant)
  std::string shortName;  // Live only
  std::string reason;     // Dormant: why the library was not loaded
};

class EffectSlots {
 public:
  // How a reason reaches the user (stderr by default).
  using Reporter = std::function<void(const std::string&)>;

  EffectSlots(RenderGate& gate, os::Clock& clock);
  // Unloads every plug-in; no render may run any more.
  ~EffectSlots();
  EffectSlots(const EffectSlots&) = delete;
  EffectSlots& operator=(const EffectSlots&) = delete;

  void setFolders(EffectFolders folders);
  EffectFolders folders() const;
  void setReporter(Reporter reporter);

  // The host's rate and block size, forwarded to every plug-in (each change
  // wrapped in effMainsChanged 0 and 1) under the edit lock.
  void setSampleRate(float rate);
  void setBlockSize(int32_t size);

  // Loads the library at a local path the user chose into a slot (the
  // caller remembers it as chosen by hand). The path loaded already does
  // nothing; an empty path empties the slot. False and the reason when the
  // library cannot be loaded: the slot is then empty.
  bool load(int slot, const std::string& path, std::string& reason);
  void empty(int slot);

  // The slots as the program chunk stores them.
  void capture(std::array<ChunkPlugin, kChunkEffectSlots>& effects, ChunkPlugin& instrument);
  // Loads the effect slots a chunk names (trusted paths only) and restores
  // their states. The instrument's block (instrument_state.h) loads the
  // library it names under the same rule; a bare state goes into the
  // instrument loaded. What cannot be loaded stays dormant.
  void restore(const std::array<ChunkPlugin, kChunkEffectSlots>& effects,
               const ChunkPlugin& instrument);
  // The instrument's state alone (kit files): empty without an instrument.
  std::vector<uint8_t> captureInstrument();
  void restoreInstrument(const std::vector<uint8_t>& state);

  SlotStatus status(int slot) const;
  // Whether a slot holds a plug-in the render may use (any thread, no lock).
  bool holds(int slot) const {
    return slot >= 0 && slot < kSlotCount && published_[slot].load() != nullptr;
  }
  // The live plug-in of a slot (user-interface side), or null.
  CPlugin* plugin(int slot);
  // Plug-ins freed late, still waiting for the render to leave (tests).
  int parkedCount() const;

  // Render side: the plug-ins of this block and its time info; endBlock
  // when the block is done with them.
  void beginBlock(const vst::VstTimeInfo& time, HostedSlot* (&plugins)[kSlotCount]);
  void endBlock();

 private:
  struct Record {
    std::unique_ptr<CPlugin> plugin;
    // Dormant: the stored form, written back as it came.
    bool dormant = false;
    std::string storedPath;
    int32_t program = 0;
    std::vector<uint8_t> state;
    std::string reason;
  };
  struct Parked {
    std::unique_ptr<CPlugin> plugin;
    uint64_t blocksAtSwap;
  };

  // The instrument a block names (or, for a bare state, a fresh instance of
  // the one loaded) with its state, or the block kept dormant.
  std::unique_ptr<Record> instrumentRecord(int32_t program, const std::vector<uint8_t>& state);
  // Replaces records whose new value is given, in one raise of the lock.
  void install(std::array<std::unique_ptr<Record>, kSlotCount>& replacements);
  // True once the render has been outside any block begun before `blocks`.
  bool renderLeftSince(uint64_t blocks) const;
  bool waitForRender(uint64_t blocks);
  void freeParked();
  std::unique_ptr<CPlugin> loadPlugin(const std::string& local, SlotKind kind, std::string& reason);
  void capturePlugin(CPlugin& plugin, ChunkPlugin& out);
  void report(const std::string& text) const;

  RenderGate& gate_;
  os::Clock& clock_;
  SlotTransport transport_;
  mutable std::mutex mutex_;  // the records, folders and parked list (never the render)
  EffectFolders folders_;
  Reporter reporter_;
  std::array<Record, kSlotCount> records_;
  std::vector<Parked> parked_;
  std::atomic<CPlugin*> published_[kSlotCount] = {};
  std::atomic<bool> inBlock_{false};
  std::atomic<uint64_t> blocks_{0};
};

}  // namespace vemo::drum
