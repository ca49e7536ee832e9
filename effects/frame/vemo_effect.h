// The frame every effect shares: identity, programs and their chunks, the
// factory bank from the module's resources, the user bank from the settings
// store, MIDI program changes, output peaks and the answers to the host's
// queries. EffectPlugin<Dsp> (effect_plugin.h) adds the render loop around
// an effect's own signal path.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "dsp/peak_follower.h"
#include "dsp/stereo_lanes.h"
#include "effects/frame/effect_identity.h"
#include "effects/frame/effect_program.h"
#include "effects/frame/midi_program_queue.h"
#include "platform/vst/audio_effect_x.h"

namespace vemo::os {
class SettingsStore;
}

namespace vemo::effects {

// The values in force, written by the host's threads and read by the render;
// each is one aligned 32-bit store.
class LiveValues {
 public:
  float operator[](int index) const { return values_[index].load(std::memory_order_relaxed); }
  void set(int index, float value) { values_[index].store(value, std::memory_order_relaxed); }

 private:
  std::atomic<float> values_[kMaxParameters] = {};
};

// The render hands samples to an effect's signal path as stereo lanes, and
// the meters follow the output with the shared peak follower.
using dsp::allLanes;
using dsp::PeakFollower;
using dsp::StereoLanes;

// Who may change the program records and the current program: one side at a
// time. The host's threads take the flag, yielding while the render holds
// it (for a few dozen stores at most); the render only tries it and never
// waits (see VemoEffect::programChangeFromRender).
class ProgramEditFlag {
 public:
  bool tryTake() { return !held_.exchange(true, std::memory_order_acquire); }
  void take();
  void give() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

class VemoEffect : public vst::AudioEffectX {
 public:
  // Builds the frame and its program table (fresh records). The factory and
  // user banks are loaded by finishConstruction, once the effect's own state
  // exists.
  VemoEffect(vst::audioMasterCallback host, const EffectIdentity& identity);
  ~VemoEffect() override;

  const EffectIdentity& identity() const { return identity_; }
  const LiveValues& liveValues() const { return live_; }
  int parameterCount() const { return static_cast<int>(identity_.parameters.size()); }
  const EffectProgram& program(int index) const { return programs_[index]; }
  PeakFollower peakLeft;
  PeakFollower peakRight;
  // Counts changes of the live values (parameters, programs, chunks) from
  // any thread; the editor compares it at idle and moves its controls then.
  uint32_t changeCount() const { return changes_.load(std::memory_order_acquire); }

  // Host operations.
  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
  void setParameter(int32_t index, float value) override;
  float getParameter(int32_t index) override;
  void getParameterName(int32_t index, char* text) override;
  void getParameterDisplay(int32_t index, char* text) override;
  void getParameterLabel(int32_t index, char* text) override;
  bool canParameterBeAutomated(int32_t index) override;
  void setProgram(int32_t program) override;
  int32_t getProgram() override { return current_.load(std::memory_order_acquire); }
  void setProgramName(const char* name) override;
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
  int32_t getChunk(void** data, bool isPreset) override;
  int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
  void setSampleRate(float rate) override;
  int32_t processEvents(vst::VstEvents* events) override;
  int32_t canDo(const char* text) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  int32_t getVendorVersion() override { return 1; }
  int32_t getPlugCategory() override { return vst::kPlugCategEffect; }
  bool getOutputProperties(int32_t index, vst::VstPinProperties* pin) override;

  // Size in bytes of the program chunk and of the bank chunk (a versioned
  // effect's chunks carry 4 bytes more).
  size_t programChunkSize() const { return versionSize() + valuesSize(); }
  size_t bankChunkSize() const;

 protected:
  // Steps 6 to 8 of construction: factory bank, user bank, program 0. Call
  // from the most derived constructor, when the signal path exists.
  void finishConstruction(os::SettingsStore* settings);

  // Recomputes every target from the live values and the sample rate and
  // jumps the smoothed values to them.
  virtual void updateTargets() = 0;
  // Side effects of a new stored value of one parameter.
  virtual void parameterChanged(int index) = 0;
  // Rebuilds what depends on the sample rate (host thread only).
  virtual void sampleRateChanged() = 0;
  // The delay of the output behind the input, in samples, for the live
  // values and the rate. It is the plug-in's initial delay; when it changes
  // the host is told (ioChanged) so that it can line up its tracks.
  virtual int32_t latencySamples() const { return 0; }
  // Set by the render for the duration of a block: a latency change that
  // comes up there (a program change by MIDI) is told to the host at its
  // next call from outside the render.
  void setRendering(bool rendering) { rendering_.store(rendering, std::memory_order_relaxed); }

  // Stores a value in stored form into the current record and the live
  // values, then runs the parameter's side effects.
  void storeValue(int index, float stored);

  // A program change by MIDI, on the render's thread: in force at once,
  // unless a host thread is changing the programs at this moment; then it
  // is deferred to the start of the next block (applyDeferredProgramChange).
  void programChangeFromRender(int32_t program);
  void applyDeferredProgramChange() {
    if (deferredProgram_ >= 0) [[unlikely]]
      programChangeFromRender(std::exchange(deferredProgram_, -1));
  }

  MidiProgramQueue midi_;

 private:
  void loadFactoryBank();
  void loadUserBank(os::SettingsStore& settings);
  // Puts the current latency in the initial delay and tells the host when
  // it changed.
  void refreshLatency();
  size_t versionSize() const { return identity_.chunkVersion.version != 0 ? 4 : 0; }
  size_t valuesSize() const { return 4 * identity_.parameters.size(); }
  int32_t applyProgramValues(const uint8_t* data, bool unversioned);
  // Makes program the current one and copies its record into the live
  // values; the caller holds the edit flag.
  void switchProgram(int32_t program);
  // What follows a program change: new targets and latency.
  void programChanged();

  const EffectIdentity& identity_;
  LiveValues live_;
  EffectProgram programs_[kMaxPrograms];
  std::atomic<int32_t> current_{0};  // the current program
  ProgramEditFlag editFlag_;
  int32_t deferredProgram_ = -1;  // render thread only
  std::vector<uint8_t> chunk_;
  std::atomic<bool> rendering_{false};
  std::atomic<bool> latencyNoticePending_{false};
  bool constructed_ = false;
  std::atomic<uint32_t> changes_{0};
};

}  // namespace vemo::effects
