// CPlugin: one hosted VST 2.4 plug-in in a slot of the drum machine. It loads
// the library through the platform's host side, answers the plug-in's host
// callbacks, owns its audio buffers and captures and restores its state.
//
// A CPlugin is built and brought up (opened, told the rate and block size,
// resumed, its state restored) entirely before the render can see it;
// EffectSlots then publishes it with one atomic store. Everything but
// process() and the buffers runs on the user-interface side.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drum/hosting/hosted_slot.h"
#include "platform/vst/hosted_plugin.h"

namespace vemo::drum {

class SlotTransport;

// Largest plug-in state the drum machine keeps (either kind).
inline constexpr uint64_t kMaxPluginStateSize = uint64_t{16} << 20;
// Most channels a hosted plug-in is given buffers for.
inline constexpr int kMaxHostedChannels = 64;
// Longest block a hosted plug-in is ever given (its buffers' length).
inline constexpr int32_t kHostedBufferFrames = 16384;

// A plug-in's saved state: its current program and its blob (the bank chunk,
// or per program a 32-byte name and big-endian parameter values).
struct PluginState {
  int32_t program = 0;
  std::vector<uint8_t> blob;
};

enum class SlotKind { Effect, Instrument };

class CPlugin final : public HostedSlot, private vst::HostContext {
 public:
  // Loads the library at path (a local path already checked by the caller),
  // opens the plug-in and resumes it. The effect slots refuse instruments,
  // the instrument slot takes only instruments (category or flag), and a
  // plug-in with more channels than kMaxHostedChannels is refused. Nothing,
  // and reason filled, when it fails.
  static std::unique_ptr<CPlugin> load(const std::string& path, SlotKind kind,
                                       SlotTransport& transport, std::string& reason);
  ~CPlugin() override;
  CPlugin(const CPlugin&) = delete;
  CPlugin& operator=(const CPlugin&) = delete;

  const std::string& path() const { return path_; }
  const std::string& vendorText() const { return vendorText_; }
  const std::string& productText() const { return productText_; }
  const std::string& effectNameText() const { return effectNameText_; }
  const std::string& programName() const { return programName_; }
  // The label of the slot: "Reverb" for our reverb, else the effect name,
  // "no name" when it has none.
  const std::string& shortName() const { return shortName_; }
  bool wantsMidi() const { return wantsMidi_; }
  vst::HostedPlugin& plugin() { return *plugin_; }

  // The state as the program chunk stores it; nothing when the plug-in's
  // state is larger than kMaxPluginStateSize. A plug-in without chunks is
  // stepped through its programs: call setAside(true) first when the render
  // may be running it.
  std::optional<PluginState> captureState();
  // Restores a captured state; false (and the reason) when the blob cannot
  // be this plug-in's (a size other than its programs and parameters give).
  bool restoreState(const PluginState& state, std::string& reason);

  // While set aside the render treats the slot as empty.
  void setAside(bool aside) { aside_.store(aside, std::memory_order_release); }

  // Rate and block size changes, each wrapped in effMainsChanged 0 and 1.
  void setSampleRate(float rate);
  void setBlockSize(int32_t size);

  // HostedSlot (render).
  bool isReady() const override { return !aside_.load(std::memory_order_acquire); }
  float* inputBuffer(int k) override;
  float* outputBuffer(int k) override;
  void process(int32_t frames) override;
  void sendEvents(vst::VstEvents* events) override;
  void setParameter(int32_t index, float value) override;
  bool takesPrivateParameters() const override { return ours_; }

 private:
  CPlugin(SlotTransport& transport) : transport_(transport) {}
  intptr_t onHostCall(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                      void* ptr, float opt) override;
  void bringUp();

  SlotTransport& transport_;
  std::unique_ptr<vst::HostedPlugin> plugin_;
  std::string path_;
  std::string vendorText_;
  std::string productText_;
  std::string effectNameText_;
  std::string programName_;
  std::string shortName_;
  bool wantsMidi_ = false;
  bool ours_ = false;  // vendor "VEMO"
  std::atomic<bool> aside_{false};
  int32_t blockSize_ = 1024;  // the size the plug-in was told; process() cuts at it
  std::vector<std::vector<float>> inputs_;
  std::vector<std::vector<float>> outputs_;
  std::vector<float*> inputPointers_;  // per process piece (render only)
  std::vector<float*> outputPointers_;
};

// The label the slot shows for a product string and effect name.
std::string slotShortName(const std::string& productText, const std::string& effectNameText);

}  // namespace vemo::drum
