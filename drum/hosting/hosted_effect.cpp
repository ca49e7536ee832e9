/*
 * Loads one VST 2.4 library into a CPlugin, checks that it suits the slot kind and the buffer
 * limits, then brings it up: it opens the plug-in, passes on the transport's rate and block size,
 * reads its names, sizes its buffers and resumes it. The render then calls process(), which feeds
 * the plug-in in pieces no longer than the block size it was told. Host callbacks are answered
 * from the same transport, so time info and rate match what the slots forwarded. State is captured
 * and restored either as the plug-in's bank chunk or as one fixed-size record per program, whose
 * total size programRecordsSize() derives and checks.
 */
#include "drum/hosting/hosted_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/byte_order.h"
#include "drum/hosting/instrument_link.h"
#include "drum/hosting/slot_transport.h"

namespace vemo::drum {
namespace {

using byte_order::bitsOfFloat;
using byte_order::floatFromBits;
using byte_order::loadU32BE;
using byte_order::storeU32BE;

constexpr int32_t kHostUniqueId = vst::fourCharCode("vemo");
constexpr const char* kHostProduct = "PulsorDrums";
// Bytes each program's name takes in a state blob; the name itself is at most kProgramNameLength
// bytes and the rest stays zero.
constexpr size_t kProgramNameField = 32;
// Program names are kept to what every host's 24-byte field holds.
constexpr size_t kProgramNameLength = 23;

struct ProductLabel {
  const char* product;
  const char* label;
};
// Product strings whose slot label is fixed; slotShortName checks them before it falls back to the
// effect name.
constexpr ProductLabel kProductLabels[] = {
    {"VEMO chorus", "Chorus"},       {"VEMO reverb", "Reverb"},       {"VEMO delay", "Delay"},
    {"VEMO compressor", "Compress"}, {"VEMO Limiter", "Limiter"},     {"VEMO flanger", "Flanger"},
    {"VEMO Filter", "Filter"},       {"VEMO Overdrive", "Overdrive"},
};

// Gives at least two buffers each way even to a mono or zero-channel plug-in, so buffers 0 and 1
// always exist, and at most kMaxHostedChannels. A reported 1 gives 2, a reported 8 gives 8.
int channelCount(int32_t reported) { return std::clamp<int32_t>(reported, 2, kMaxHostedChannels); }

// Bytes a state without chunks takes: numPrograms records of a name and the
// parameters; nothing when the counts make no sense or exceed the limit.
std::optional<uint64_t> programRecordsSize(int32_t programs, int32_t parameters) {
  // Example: 2 programs of 3 parameters take 2 × (32 + 4·3) = 88 bytes. Negative counts from a
  // plug-in give no size, so neither capture nor restore goes on.
  if (programs < 0 || parameters < 0) return std::nullopt;
  const uint64_t size =
      static_cast<uint64_t>(programs) * (kProgramNameField + 4 * static_cast<uint64_t>(parameters));
  if (size > kMaxPluginStateSize) return std::nullopt;
  return size;
}

}  // namespace

std::string slotShortName(const std::string& productText, const std::string& effectNameText) {
  for (const ProductLabel& entry : kProductLabels) {
    if (productText == entry.product) return entry.label;
  }
  return effectNameText.empty() ? std::string("no name") : effectNameText;
}

std::unique_ptr<CPlugin> CPlugin::load(const std::string& path, SlotKind kind,
                                       SlotTransport& transport, std::string& reason) {
  // The CPlugin exists before the library loads because it is the host context the plug-in calls
  // back into. On every refusal below it goes out of scope together with the plug-in it holds.
  std::unique_ptr<CPlugin> slot(new CPlugin(transport));
  vst::LoadResult loaded = vst::HostedPlugin::load(path, *slot);
  if (!loaded.plugin) {
    reason = loaded.message;
    return nullptr;
  }
  slot->plugin_ = std::move(loaded.plugin);
  slot->path_ = path;
  // A refused plug-in was constructed: it gets effClose before its library goes.
  const bool instrument = slot->plugin_->category() == vst::kPlugCategSynth ||
                          slot->plugin_->hasFlag(vst::effFlagsIsSynth);
  // The effect slots refuse only the synth category, so a plug-in that merely sets the synth flag
  // still loads there. The instrument slot accepts either sign.
  if (kind == SlotKind::Effect && slot->plugin_->category() == vst::kPlugCategSynth) {
    reason = "\"" + path + "\" is an instrument, not an effect";
    return nullptr;
  }
  if (kind == SlotKind::Instrument && !instrument) {
    reason = "\"" + path + "\" is an effect, not an instrument";
    return nullptr;
  }
  if (slot->plugin_->numOutputs() > kMaxHostedChannels ||
      slot->plugin_->numInputs() > kMaxHostedChannels) {
    // It would write past the buffers it is given.
    reason = "\"" + path + "\" has more than " + std::to_string(kMaxHostedChannels) +
             " inputs or outputs";
    return nullptr;
  }
  if (slot->plugin_->numOutputs() < 1) {
    reason = "\"" + path + "\" has no audio outputs";
    return nullptr;
  }
  slot->bringUp();
  return slot;
}

// Rate and block size are set after open and before resume, and the names are read once the
// plug-in is open. Program 0's name is read and program 0 is selected last, so a fresh plug-in
// starts on its first program until restoreState picks another.
void CPlugin::bringUp() {
  vst::HostedPlugin& p = *plugin_;
  p.open();
  p.setSampleRate(transport_.sampleRate());
  // The clamp keeps blockSize_ at least 1, which process() needs to advance, and never longer than
  // the buffers.
  blockSize_ = std::clamp<int32_t>(transport_.blockSize(), 1, kHostedBufferFrames);
  p.setBlockSize(blockSize_);
  vendorText_ = p.vendorString();
  ours_ = vendorText_ == kPrivateParameterVendor;
  productText_ = p.productString();
  p.vendorVersion();
  effectNameText_ = p.effectName();
  if (productText_.empty()) productText_ = p.effectName();
  shortName_ = slotShortName(productText_, effectNameText_);

  // The buffers are allocated here, on the host side, at full length so the render never
  // allocates; each starts silent.
  inputs_.assign(static_cast<size_t>(channelCount(p.numInputs())),
                 std::vector<float>(kHostedBufferFrames, 0.0f));
  outputs_.assign(static_cast<size_t>(channelCount(p.numOutputs())),
                  std::vector<float>(kHostedBufferFrames, 0.0f));
  inputPointers_.assign(inputs_.size(), nullptr);
  outputPointers_.assign(outputs_.size(), nullptr);

  wantsMidi_ = p.canDo("receiveVstMidiEvent") == 1;
  p.canDo("receiveVstEvents");
  p.canDo("midiProgramNames");
  p.resume();

  p.programNameIndexed(0, programName_);
  p.beginSetProgram();
  p.setProgram(0);
  p.endSetProgram();
}

CPlugin::~CPlugin() = default;  // the host side suspends, closes and unloads

float* CPlugin::inputBuffer(int k) {
  return k >= 0 && k < static_cast<int>(inputs_.size()) ? inputs_[static_cast<size_t>(k)].data()
                                                        : nullptr;
}

float* CPlugin::outputBuffer(int k) {
  return k >= 0 && k < static_cast<int>(outputs_.size()) ? outputs_[static_cast<size_t>(k)].data()
                                                         : nullptr;
}

// Example: 1000 frames with a block size of 256 are processed as pieces of 256, 256, 256 and 232,
// and each piece's pointers move on by the frames already done. Frames beyond kHostedBufferFrames
// are dropped so the pointers stay inside the buffers.
void CPlugin::process(int32_t frames) {
  frames = std::min(frames, kHostedBufferFrames);
  // Never more at once than the block size the plug-in was told.
  for (int32_t done = 0; done < frames; done += blockSize_) {
    const int32_t piece = std::min(blockSize_, frames - done);
    for (size_t k = 0; k < inputs_.size(); ++k) inputPointers_[k] = inputs_[k].data() + done;
    for (size_t k = 0; k < outputs_.size(); ++k) outputPointers_[k] = outputs_[k].data() + done;
    plugin_->processReplacing(inputPointers_.data(), outputPointers_.data(), piece);
  }
}

void CPlugin::sendEvents(vst::VstEvents* events) { plugin_->processEvents(events); }

void CPlugin::setParameter(int32_t index, float value) { plugin_->setParameter(index, value); }

// Always wrapped in suspend and resume, even when the rate is the one already set.
void CPlugin::setSampleRate(float rate) {
  plugin_->suspend();
  plugin_->setSampleRate(rate);
  plugin_->resume();
}

void CPlugin::setBlockSize(int32_t size) {
  const int32_t told = std::clamp<int32_t>(size, 1, kHostedBufferFrames);
  // An unchanged size skips the suspend and resume. Sizes are compared after clamping, so a
  // request of 0 counts as 1.
  if (told == blockSize_) return;
  plugin_->suspend();
  blockSize_ = told;
  plugin_->setBlockSize(told);
  plugin_->resume();
}

// Rate and time info come from the shared transport, so every plug-in sees what the slots
// forwarded; the block size is this plug-in's own. Unknown opcodes get 0.
intptr_t CPlugin::onHostCall(vst::AEffect* /*effect*/, int32_t opcode, int32_t /*index*/,
                             intptr_t /*value*/, void* ptr, float /*opt*/) {
  switch (opcode) {
    case vst::audioMasterVersion:
      return vst::kVstVersion;
    case vst::audioMasterCurrentId:
      return kHostUniqueId;
    case vst::audioMasterGetTime:
      return reinterpret_cast<intptr_t>(transport_.timeInfo());
    case vst::audioMasterGetSampleRate:
      return static_cast<intptr_t>(transport_.sampleRate());
    case vst::audioMasterGetBlockSize:
      return blockSize_;
    case vst::audioMasterGetProductString:
      if (ptr == nullptr) return 0;
      std::strcpy(static_cast<char*>(ptr), kHostProduct);  // fits every host string field (64)
      return 1;
    case vst::audioMasterGetVendorVersion:
    case vst::audioMasterUpdateDisplay:
      return 1;
    default:
      return 0;
  }
}

// A chunk plug-in gives its bank chunk (getChunk with false). Any other plug-in is stepped through
// every program, which changes its current program while this runs, and the saved program is
// selected again at the end.
std::optional<PluginState> CPlugin::captureState() {
  vst::HostedPlugin& p = *plugin_;
  PluginState state;
  state.program = p.program();
  if (p.hasFlag(vst::effFlagsProgramChunks)) {
    const std::span<const uint8_t> chunk = p.getChunk(false);
    if (chunk.size() > kMaxPluginStateSize) return std::nullopt;
    state.blob.assign(chunk.begin(), chunk.end());
    return state;
  }
  const int32_t programs = p.numPrograms();
  const int32_t parameters = p.numParams();
  const std::optional<uint64_t> size = programRecordsSize(programs, parameters);
  if (!size) return std::nullopt;
  state.blob.assign(static_cast<size_t>(*size), 0);
  uint8_t* at = state.blob.data();
  for (int32_t program = 0; program < programs; ++program) {
    p.setProgram(program);
    const std::string name = p.programName();
    // Names longer than 23 bytes are cut. The blob was zero-filled, so a shorter name leaves the
    // rest of its field zero.
    std::memcpy(at, name.data(), std::min(name.size(), kProgramNameLength));
    at += kProgramNameField;
    for (int32_t k = 0; k < parameters; ++k, at += 4) {
      storeU32BE(std::span<uint8_t, 4>(at, 4), bitsOfFloat(p.getParameter(k)));
    }
  }
  if (programs > 0) p.setProgram(state.program);
  return state;
}

bool CPlugin::restoreState(const PluginState& state, std::string& reason) {
  vst::HostedPlugin& p = *plugin_;
  const int32_t programs = p.numPrograms();
  if (p.hasFlag(vst::effFlagsProgramChunks)) {
    if (!state.blob.empty()) p.setChunk(state.blob, false);
  } else {
    const int32_t parameters = p.numParams();
    const std::optional<uint64_t> size = programRecordsSize(programs, parameters);
    // Only an exact size is accepted: for 2 programs of 3 parameters the blob must be 88 bytes,
    // and a blob of 87 or 89 bytes leaves the plug-in untouched.
    if (!size || *size != state.blob.size()) {
      reason = "the stored state of \"" + path_ + "\" (" + std::to_string(state.blob.size()) +
               " bytes) does not fit its programs and parameters";
      return false;
    }
    const uint8_t* at = state.blob.data();
    for (int32_t program = 0; program < programs; ++program) {
      p.setProgram(program);
      char name[kProgramNameField] = {};
      // Copying 23 bytes into a zeroed 32-byte array keeps the name terminated, whatever the blob
      // holds.
      std::memcpy(name, at, kProgramNameLength);
      p.setProgramName(name);
      at += kProgramNameField;
      for (int32_t k = 0; k < parameters; ++k, at += 4) {
        const float value = floatFromBits(loadU32BE(std::span<const uint8_t, 4>(at, 4)));
        // Parameters are normalised: a damaged value never reaches the plug-in.
        p.setParameter(k, std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f);
      }
    }
  }
  // A stored program outside the plug-in's count is ignored. In the per-program path the last
  // program stepped through then stays current.
  if (state.program >= 0 && state.program < programs) p.setProgram(state.program);
  // In plug-ins whose programs are presets, selecting the program loads the
  // preset over the bank just restored: the bank then goes in once more, so
  // the plug-in holds exactly what was saved.
  if (p.hasFlag(vst::effFlagsProgramChunks) && !state.blob.empty()) {
    // The bank is written a second time only when the chunk read back differs from the saved one.
    const std::span<const uint8_t> now = p.getChunk(false);
    if (!std::equal(now.begin(), now.end(), state.blob.begin(), state.blob.end()))
      p.setChunk(state.blob, false);
  }
  return true;
}

}  // namespace vemo::drum
