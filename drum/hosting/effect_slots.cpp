/*
 * Holds the plug-in of each slot and swaps plug-ins while the render thread runs. Control calls
 * take mutex_, build replacement Records, and hand them to install. install publishes raw pointers
 * in published_, which beginBlock reads without the lock. The render marks each block with
 * inBlock_ and counts finished blocks in blocks_, which is how install learns that a replaced
 * plug-in is no longer in use. Plug-ins still possibly in use are parked and freed by freeParked
 * at the start of later operations. A slot whose library cannot or may not be loaded stays dormant
 * with its stored path, program and state, so capture writes them back unchanged.
 */
#include "drum/hosting/effect_slots.h"

#include <iostream>
#include <utility>

#include "drum/hosting/instrument_state.h"
#include "platform/os/clock.h"

namespace vemo::drum {
namespace {

// The longest time install and capturePlugin wait for the current render block to end before
// giving up.
constexpr uint64_t kRenderWaitMs = 5000;

bool validSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

// Every slot except kInstrumentSlot loads its library as an effect.
SlotKind kindOf(int slot) {
  return slot == kInstrumentSlot ? SlotKind::Instrument : SlotKind::Effect;
}

}  // namespace

// Until setReporter is called, messages go to std::cerr.
EffectSlots::EffectSlots(RenderGate& gate, os::Clock& clock)
    : gate_(gate),
      clock_(clock),
      reporter_([](const std::string& text) { std::cerr << "PulsorDrums: " << text << "\n"; }) {}

// Pointers are unpublished first, so that the render stops picking them up before the parked and
// live plug-ins are destroyed.
EffectSlots::~EffectSlots() {
  for (auto& published : published_) published.store(nullptr);
  parked_.clear();
  for (Record& record : records_) record.plugin.reset();
}

void EffectSlots::setFolders(EffectFolders folders) {
  std::lock_guard<std::mutex> lock(mutex_);
  folders_ = std::move(folders);
}

EffectFolders EffectSlots::folders() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return folders_;
}

void EffectSlots::setReporter(Reporter reporter) {
  std::lock_guard<std::mutex> lock(mutex_);
  reporter_ = std::move(reporter);
}

void EffectSlots::report(const std::string& text) const {
  if (reporter_) reporter_(text);
}

void EffectSlots::setSampleRate(float rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The shared transport takes the new rate; the plug-ins are told between gate_.raise() and
  // gate_.lower(), as in every swap.
  transport_.setSampleRate(rate);
  gate_.raise();
  for (Record& record : records_) {
    if (record.plugin) record.plugin->setSampleRate(rate);
  }
  gate_.lower();
}

void EffectSlots::setBlockSize(int32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (size < 1) return;
  // Sizes below 1 are ignored. The transport's size is capped at kHostedBufferFrames, while the
  // plug-ins receive the requested size uncapped.
  transport_.setBlockSize(std::min(size, kHostedBufferFrames));
  gate_.raise();
  for (Record& record : records_) {
    if (record.plugin) record.plugin->setBlockSize(size);
  }
  gate_.lower();
}

std::unique_ptr<CPlugin> EffectSlots::loadPlugin(const std::string& local, SlotKind kind,
                                                 std::string& reason) {
  return CPlugin::load(local, kind, transport_, reason);
}

// Only the named slot gets a replacement, so install leaves the other slots as they are. An empty
// path, or a load that fails, leaves the slot empty and not dormant.
bool EffectSlots::load(int slot, const std::string& path, std::string& reason) {
  if (!validSlot(slot)) {
    reason = "no such slot";
    return false;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  freeParked();
  std::array<std::unique_ptr<Record>, kSlotCount> replacements;
  replacements[static_cast<size_t>(slot)] = std::make_unique<Record>();
  bool loaded = true;
  if (!path.empty()) {
    const std::string local = normalEffectPath(path);
    const Record& current = records_[static_cast<size_t>(slot)];
    // The same normalised path already loaded returns true without reloading, so the plug-in keeps
    // its state.
    if (current.plugin && current.plugin->path() == local) return true;
    replacements[static_cast<size_t>(slot)]->plugin = loadPlugin(local, kindOf(slot), reason);
    loaded = replacements[static_cast<size_t>(slot)]->plugin != nullptr;
  }
  install(replacements);
  return loaded;
}

void EffectSlots::empty(int slot) {
  std::string reason;
  load(slot, std::string(), reason);
}

// Old plug-ins are moved out before their records are overwritten, so that none is destroyed while
// the render could still hold its pointer.
void EffectSlots::install(std::array<std::unique_ptr<Record>, kSlotCount>& replacements) {
  std::array<std::unique_ptr<CPlugin>, kSlotCount> old;
  // prepareInstrument runs only when a new instrument plug-in arrives, not when the instrument
  // slot is emptied.
  if (replacements[kInstrumentSlot] && replacements[kInstrumentSlot]->plugin)
    gate_.prepareInstrument();
  gate_.raise();
  for (int k = 0; k < kSlotCount; ++k) {
    std::unique_ptr<Record>& replacement = replacements[static_cast<size_t>(k)];
    if (!replacement) continue;
    Record& record = records_[static_cast<size_t>(k)];
    old[static_cast<size_t>(k)] = std::move(record.plugin);
    record = std::move(*replacement);
    published_[k].store(record.plugin.get());
  }
  // The count is taken after publishing: if no block is running, or blocks_ has moved on, no block
  // can still hold an old pointer. For example, blocks_ at 41 with inBlock_ true means waiting
  // until it reaches 42.
  const uint64_t blocks = blocks_.load();
  const bool idle = renderLeftSince(blocks);
  gate_.lower();
  for (std::unique_ptr<CPlugin>& plugin : old) {
    if (!plugin) continue;
    // After the first successful wait, later plug-ins pass at once, because renderLeftSince stays
    // true.
    if (idle || waitForRender(blocks)) {
      plugin.reset();
    } else {
      // The render may still hold it: freed by a later operation.
      parked_.push_back({std::move(plugin), blocks});
    }
  }
}

bool EffectSlots::renderLeftSince(uint64_t blocks) const {
  return !inBlock_.load() || blocks_.load() != blocks;
}

bool EffectSlots::waitForRender(uint64_t blocks) {
  const uint64_t start = clock_.tickCountMs();
  while (!renderLeftSince(blocks)) {
    // Polls once a millisecond. The unsigned difference of tick counts measures the time elapsed
    // since the wait began.
    if (clock_.tickCountMs() - start >= kRenderWaitMs) return false;
    clock_.sleepMs(1);
  }
  return true;
}

// Each parked plug-in is freed once the block that was running at its swap has ended; callers hold
// mutex_.
void EffectSlots::freeParked() {
  std::erase_if(parked_,
                [this](const Parked& parked) { return renderLeftSince(parked.blocksAtSwap); });
}

int EffectSlots::parkedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(parked_.size());
}

void EffectSlots::capturePlugin(CPlugin& plugin, ChunkPlugin& out) {
  out.path = storedEffectPath(plugin.path(), folders_.effectFolder);
  // Plug-ins without program chunks are stepped through their programs during captureState. Such a
  // plug-in is set aside first, and the wait lets the current block finish; the capture goes ahead
  // even if the wait times out after 5000 ms.
  const bool stepsPrograms = !plugin.plugin().hasFlag(vst::effFlagsProgramChunks);
  uint64_t blocks = 0;
  if (stepsPrograms) {
    // Stepping through its programs must not be heard: the render leaves
    // the slot out meanwhile.
    plugin.setAside(true);
    blocks = blocks_.load();
    waitForRender(blocks);
  }
  std::optional<PluginState> state = plugin.captureState();
  if (stepsPrograms) plugin.setAside(false);
  // A failed capture still saves the path, with program 0 and an empty state.
  if (!state) {
    report("the state of \"" + plugin.path() +
           "\" is too large to be saved; it is saved without it");
    out.program = 0;
    out.state.clear();
    return;
  }
  out.program = state->program;
  out.state = std::move(state->blob);
}

void EffectSlots::capture(std::array<ChunkPlugin, kChunkEffectSlots>& effects,
                          ChunkPlugin& instrument) {
  std::lock_guard<std::mutex> lock(mutex_);
  freeParked();
  // The last pass, k == kChunkEffectSlots, fills instrument from records_[kChunkEffectSlots].
  // Every output is reset first, so an empty slot writes default values.
  for (int k = 0; k <= kChunkEffectSlots; ++k) {
    ChunkPlugin& out = k < kChunkEffectSlots ? effects[static_cast<size_t>(k)] : instrument;
    Record& record = records_[static_cast<size_t>(k)];
    out = ChunkPlugin{};
    if (record.plugin) {
      capturePlugin(*record.plugin, out);
      // The chunk has no path field for the instrument: its block carries it.
      if (k == kInstrumentSlot) {
        out.state = wrapInstrumentState(out.path, out.state);
        out.path.clear();
      }
    } else if (record.dormant) {
      // A dormant instrument writes no path: its kept state is the whole block as it came, which
      // already carries one.
      out.path = k == kInstrumentSlot ? std::string() : record.storedPath;
      out.program = record.program;
      out.state = record.state;
    }
  }
}

void EffectSlots::restore(const std::array<ChunkPlugin, kChunkEffectSlots>& effects,
                          const ChunkPlugin& instrument) {
  std::lock_guard<std::mutex> lock(mutex_);
  freeParked();
  std::array<std::unique_ptr<Record>, kSlotCount> replacements;
  // Every effect slot is replaced, including those the chunk leaves empty.
  for (int k = 0; k < kChunkEffectSlots; ++k) {
    const ChunkPlugin& stored = effects[static_cast<size_t>(k)];
    auto record = std::make_unique<Record>();
    // A slot is empty only when it names no library.
    if (!stored.path.empty()) {
      const std::string local = localEffectPath(stored.path, folders_.effectFolder);
      std::string reason;
      // A refused path takes the same route as a failed load: the slot stays dormant, and the
      // refusal is its reason.
      if (std::optional<std::string> refused = untrustedReason(local, folders_)) {
        reason = "not loaded: " + *refused;
      } else {
        record->plugin = loadPlugin(local, SlotKind::Effect, reason);
      }
      if (record->plugin) {
        std::string stateReason;
        // A plug-in that rejects its state is still kept live; only the reason is reported.
        if (!record->plugin->restoreState({stored.program, stored.state}, stateReason))
          report(stateReason);
      } else {
        record->dormant = true;
        record->storedPath = stored.path;
        record->program = stored.program;
        record->state = stored.state;
        record->reason = reason;
        // Slots are numbered from 1 in messages.
        report("slot " + std::to_string(k + 1) + " kept without its plug-in: " + reason);
      }
    }
    replacements[static_cast<size_t>(k)] = std::move(record);
  }
  // The instrument: its state goes into a fresh instance of the one loaded;
  // without one it is kept as it came.
  if (!instrument.state.empty()) {
    replacements[kInstrumentSlot] = instrumentRecord(instrument.program, instrument.state);
  } else if (records_[kInstrumentSlot].dormant) {
    // An empty instrument state leaves a live instrument loaded, but clears a dormant one.
    replacements[kInstrumentSlot] =
        std::make_unique<Record>();  // a kept state belongs to the old program
  }
  install(replacements);
}

std::unique_ptr<EffectSlots::Record> EffectSlots::instrumentRecord(
    int32_t program, const std::vector<uint8_t>& block) {
  auto record = std::make_unique<Record>();
  std::string reason;
  std::vector<uint8_t> state;
  std::string local;
  // Wrapped blocks pass the same trust check as effect paths. Bare blocks reload the current
  // instrument's own path as a fresh instance. Damaged blocks load nothing.
  switch (instrumentBlockKind(block)) {
    case InstrumentBlockKind::Wrapped: {
      // A block that names its library loads it as an effect slot does:
      // trusted paths only.
      InstrumentBlock wrapped = *unwrapInstrumentState(block);
      record->storedPath = wrapped.path;
      state = std::move(wrapped.state);
      local = localEffectPath(wrapped.path, folders_.effectFolder);
      // A refused path clears local, so the record below becomes dormant.
      if (std::optional<std::string> refused = untrustedReason(local, folders_)) {
        reason = "not loaded: " + *refused;
        local.clear();
      }
      break;
    }
    case InstrumentBlockKind::Bare:
      // An older block: the state of the instrument already loaded.
      state = block;
      if (records_[kInstrumentSlot].plugin) local = records_[kInstrumentSlot].plugin->path();
      break;
    case InstrumentBlockKind::Damaged:
      reason = "its block is damaged";
      break;
  }
  if (!local.empty()) {
    record->plugin = loadPlugin(local, SlotKind::Instrument, reason);
    std::string stateReason;
    if (record->plugin && !record->plugin->restoreState({program, state}, stateReason))
      report(stateReason);
  }
  if (!record->plugin) {
    // Kept as it came, and written back unchanged.
    record->dormant = true;
    record->program = program;
    // The whole block is kept, not the unwrapped state, so capture and captureInstrument return it
    // byte for byte.
    record->state = block;
    record->reason = reason;
    // A bare state without an instrument simply waits (as older chunks hold it).
    if (!reason.empty()) report("the instrument slot kept without its plug-in: " + reason);
  }
  return record;
}

std::vector<uint8_t> EffectSlots::captureInstrument() {
  std::lock_guard<std::mutex> lock(mutex_);
  const Record& record = records_[kInstrumentSlot];
  if (record.plugin) {
    ChunkPlugin out;
    capturePlugin(*record.plugin, out);
    return wrapInstrumentState(out.path, out.state);
  }
  // Empty when the slot has neither a plug-in nor a kept block.
  return record.dormant ? record.state : std::vector<uint8_t>();
}

void EffectSlots::restoreInstrument(const std::vector<uint8_t>& state) {
  std::lock_guard<std::mutex> lock(mutex_);
  freeParked();
  std::array<std::unique_ptr<Record>, kSlotCount> replacements;
  // Program -1 goes to restoreState for a kit, which stores no program number.
  if (!state.empty()) {
    // A kit stores no program number: the instrument keeps the one its state selects.
    replacements[kInstrumentSlot] = instrumentRecord(-1, state);
  } else if (records_[kInstrumentSlot].dormant) {
    replacements[kInstrumentSlot] = std::make_unique<Record>();
  } else {
    // An empty state with no dormant record changes nothing, and a live instrument stays loaded.
    return;
  }
  install(replacements);
}

SlotStatus EffectSlots::status(int slot) const {
  SlotStatus status;
  // An invalid slot gets a default SlotStatus without taking the lock.
  if (!validSlot(slot)) return status;
  std::lock_guard<std::mutex> lock(mutex_);
  const Record& record = records_[static_cast<size_t>(slot)];
  if (record.plugin) {
    status.state = SlotState::Live;
    status.path = record.plugin->path();
    status.shortName = record.plugin->shortName();
  } else if (record.dormant) {
    status.state = SlotState::Dormant;
    status.path = record.storedPath;
    status.reason = record.reason;
  }
  return status;
}

CPlugin* EffectSlots::plugin(int slot) {
  if (!validSlot(slot)) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  return records_[static_cast<size_t>(slot)].plugin.get();
}

void EffectSlots::beginBlock(const vst::VstTimeInfo& time, HostedSlot* (&plugins)[kSlotCount]) {
  // inBlock_ is set before the pointers are read, so an install that publishes later either sees
  // this block running or finds that this block already reads the new pointers.
  inBlock_.store(true);
  for (int k = 0; k < kSlotCount; ++k) plugins[k] = published_[k].load();
  transport_.beginBlock(time);
}

void EffectSlots::endBlock() {
  transport_.endBlock();
  // The count moves on before inBlock_ clears, so a waiter that sees either change knows this
  // block has finished with the pointers it took.
  blocks_.fetch_add(1);
  inBlock_.store(false);
}

}  // namespace vemo::drum
