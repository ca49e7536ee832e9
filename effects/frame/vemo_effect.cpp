/*
 * Implements the shared effect frame on the host interface: parameters, programs, chunks, bank
 * loading and the host's queries. Parameter writes go through storeValue, which sanitises the
 * value and writes it under the edit flag to both the current record and the live values, then
 * runs the derived effect's hooks and bumps the change counter. A program change copies a record
 * into the live values, also under the flag; the render side only tries the flag and defers the
 * change when it is taken. Latency changes reach the host through ioChanged, postponed while a
 * block renders until the next dispatcher call.
 */
#include "effects/frame/vemo_effect.h"

#include <cmath>
#include <cstring>
#include <thread>

#include "common/byte_reader.h"
#include "common/byte_writer.h"
#include "common/fx_file.h"
#include "platform/os/settings_store.h"
#include "platform/resources/resources.h"
#include "platform/vst/text_copy.h"

namespace vemo::effects {

using vst::copyText;
using vst::kTextBufferSize;

namespace {

// Reported as the plug-in's version and required in bank headers by isOurBank.
constexpr int32_t kEffectVersion = 1;

// A stored value as the effect can use it: finite and within its range.
float sanitised(const ParameterDescription& parameter, float stored) {
  // Non-finite values fall back to the default rather than being clamped. Finite ones are clamped
  // to 0..highestStored; for a step index with scale 4.5, 5.7 becomes 4.
  if (!std::isfinite(stored)) return parameter.defaultValue;
  const float highest = highestStored(parameter);
  return stored < 0.0f ? 0.0f : (stored > highest ? highest : stored);
}

}  // namespace

VemoEffect::VemoEffect(vst::audioMasterCallback host, const EffectIdentity& identity)
    : AudioEffectX(host, identity.numPrograms, static_cast<int32_t>(identity.parameters.size())),
      identity_(identity) {
  // A rate to work with until the host calls setSampleRate.
  sampleRate = 44100.0f;
  for (int i = 0; i < parameterCount(); ++i) live_.set(i, identity_.parameters[i].defaultValue);
  // Without a host callback, the host-facing setup is skipped.
  if (host != nullptr) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(identity_.uniqueId);
    setEffectVersion(kEffectVersion);
    canProcessReplacing(true);
    // Programs travel as chunks through getChunk and setChunk; loadUserBank checks this flag
    // before it applies a chunk bank.
    programsAreChunks(true);
    isSynth(false);
    noSoundInStop(false);
  }
  // Every record starts with the defaults and the fresh name, which the banks loaded later may
  // overwrite.
  for (int p = 0; p < identity_.numPrograms; ++p) {
    for (int i = 0; i < parameterCount(); ++i) {
      programs_[p].values[i] = identity_.parameters[i].defaultValue;
    }
    copyText(programs_[p].name, identity_.freshProgramName);
  }
}

VemoEffect::~VemoEffect() = default;

void VemoEffect::finishConstruction(os::SettingsStore* settings) {
  // Order matters: the factory bank fills the records, the user bank overrides them, and
  // setProgram(0) then copies record 0 into the live values and computes the targets.
  loadFactoryBank();
  if (settings != nullptr) loadUserBank(*settings);
  setProgram(0);
  constructed_ = true;  // the host reads the initial delay once we are built
}

void VemoEffect::refreshLatency() {
  const int32_t samples = latencySamples();
  // An unchanged delay returns early, so repeated calls never notify the host.
  if (samples == cEffect.initialDelay) return;
  setInitialDelay(samples);
  // Before construction finishes, the new delay is only recorded.
  if (!constructed_) return;
  // ioChanged is never called from inside a block; the notice waits for the next dispatcher call
  // made outside the render.
  if (rendering_.load(std::memory_order_relaxed)) {
    latencyNoticePending_.store(true, std::memory_order_relaxed);
  } else {
    ioChanged();
  }
}

intptr_t VemoEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt) {
  // Every host call except event delivery, made while no block renders, sends a pending notice.
  // The exchange clears the flag, so the notice goes out once.
  if (opcode != vst::effProcessEvents && !rendering_.load(std::memory_order_relaxed) &&
      latencyNoticePending_.exchange(false, std::memory_order_relaxed)) {
    ioChanged();
  }
  return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

size_t VemoEffect::bankChunkSize() const {
  // Example: a versioned effect with 8 programs and 5 parameters needs 4 + 8 * (kProgramNameSize +
  // 20) bytes.
  return versionSize() +
         static_cast<size_t>(identity_.numPrograms) * (kProgramNameSize + valuesSize());
}

void ProgramEditFlag::take() {
  while (!tryTake()) std::this_thread::yield();
}

void VemoEffect::storeValue(int index, float stored) {
  // Sanitised before the flag is taken, so the record and the live value get the same value.
  stored = sanitised(identity_.parameters[index], stored);
  // Under the flag, the record written is the current one and no program
  // change by MIDI copies the records into the live values meanwhile.
  editFlag_.take();
  programs_[current_.load(std::memory_order_relaxed)].values[index] = stored;
  live_.set(index, stored);
  editFlag_.give();
  // The hooks run after the flag is given back, so a render that tries the flag is not turned away
  // for their duration.
  parameterChanged(index);
  refreshLatency();
  // The release pairs with the acquire in changeCount, so a reader that sees the new count also
  // sees the new values.
  changes_.fetch_add(1, std::memory_order_release);
}

void VemoEffect::setParameter(int32_t index, float value) {
  // Out-of-range indexes and inert parameters are ignored, so the host never reaches storeValue
  // with them.
  if (index < 0 || index >= parameterCount()) return;
  const ParameterDescription& parameter = identity_.parameters[index];
  if (parameter.inert) return;
  // The host value is converted first; for a step index with scale 4.5, 0.5 stores 2.
  storeValue(index, storedFromHost(parameter, value));
}

float VemoEffect::getParameter(int32_t index) {
  if (index < 0 || index >= parameterCount()) return 0.0f;
  const ParameterDescription& parameter = identity_.parameters[index];
  if (parameter.inert) return 0.0f;
  // A step index goes back through the divisor: index 2 with divisor 4 answers 0.5.
  return hostFromStored(parameter, live_[index]);
}

void VemoEffect::getParameterName(int32_t index, char* text) {
  if (index < 0 || index >= parameterCount()) return;
  const ParameterDescription& parameter = identity_.parameters[index];
  copyText(text, kTextBufferSize, parameter.inert ? "" : parameter.name);
}

void VemoEffect::getParameterDisplay(int32_t index, char* text) {
  if (index < 0 || index >= parameterCount()) return;
  writeDisplay(identity_.parameters[index], live_[index], text, kTextBufferSize);
}

// No separate unit label is given; the value text carries the units.
void VemoEffect::getParameterLabel(int32_t /*index*/, char* text) { text[0] = '\0'; }

bool VemoEffect::canParameterBeAutomated(int32_t /*index*/) { return true; }

void VemoEffect::setProgram(int32_t program) {
  if (program < 0 || program >= identity_.numPrograms) return;
  // The flag stops a render-side program change from switching at the same time.
  editFlag_.take();
  switchProgram(program);
  editFlag_.give();
  // Targets and latency are recomputed after the flag is released.
  programChanged();
}

void VemoEffect::programChangeFromRender(int32_t program) {
  if (program < 0 || program >= identity_.numPrograms) return;
  // The render never waits. If a host thread holds the flag, the program is kept and retried at
  // the start of the next block, and a later deferral replaces an earlier one.
  if (!editFlag_.tryTake()) {
    deferredProgram_ = program;
    return;
  }
  switchProgram(program);
  editFlag_.give();
  programChanged();
}

void VemoEffect::switchProgram(int32_t program) {
  current_.store(program, std::memory_order_release);
  for (int i = 0; i < parameterCount(); ++i) live_.set(i, programs_[program].values[i]);
}

void VemoEffect::programChanged() {
  updateTargets();
  refreshLatency();
  changes_.fetch_add(1, std::memory_order_release);
}

void VemoEffect::setProgramName(const char* name) { copyText(programs_[getProgram()].name, name); }

void VemoEffect::getProgramName(char* name) {
  copyText(name, kTextBufferSize, programs_[getProgram()].name);
}

bool VemoEffect::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text) {
  if (index < 0 || index >= identity_.numPrograms) return false;
  copyText(text, kTextBufferSize, programs_[index].name);
  return true;
}

int32_t VemoEffect::getChunk(void** data, bool isPreset) {
  // The pointer handed back points into chunk_, so it lasts only until chunk_ is next written.
  chunk_.clear();
  ByteWriter writer(chunk_);
  const int version = identity_.chunkVersion.version;
  // A program chunk carries the version as a little-endian float, a bank chunk as one byte
  // followed by three zero bytes; version 0 writes no head.
  if (version != 0) {
    if (isPreset) {
      writer.writeF32LE(static_cast<float>(version));
    } else {
      const uint8_t header[4] = {static_cast<uint8_t>(version), 0, 0, 0};
      writer.writeBytes(header);
    }
  }
  if (isPreset) {
    // A program chunk holds the live values in stored form; a bank chunk holds each record's name
    // buffer followed by its values.
    for (int i = 0; i < parameterCount(); ++i) writer.writeF32LE(live_[i]);
  } else {
    for (int p = 0; p < identity_.numPrograms; ++p) {
      writer.writeBytes({reinterpret_cast<const uint8_t*>(programs_[p].name), kProgramNameSize});
      for (int i = 0; i < parameterCount(); ++i) writer.writeF32LE(programs_[p].values[i]);
    }
  }
  *data = chunk_.data();
  return static_cast<int32_t>(chunk_.size());
}

// A program chunk's values (unversioned: upgraded first), applied in index
// order.
int32_t VemoEffect::applyProgramValues(const uint8_t* data, bool unversioned) {
  // Reads exactly one little-endian float per parameter.
  ByteReader reader({data, valuesSize()});
  float values[kMaxParameters] = {};
  for (int i = 0; i < parameterCount(); ++i) values[i] = reader.readF32LE();
  // Unversioned data is upgraded as a whole before any value is applied.
  if (unversioned && identity_.chunkVersion.upgrade != nullptr)
    identity_.chunkVersion.upgrade(values);
  // Each value takes the normal path, so it is sanitised, saved in the current record and passed
  // to the hooks.
  for (int i = 0; i < parameterCount(); ++i) {
    // A step index travels in stored form; everything else as the host sends it.
    if (identity_.parameters[i].kind == ParameterKind::StepIndex) {
      storeValue(i, values[i]);
    } else {
      setParameter(i, values[i]);
    }
  }
  return 1;
}

int32_t VemoEffect::setChunk(void* data, int32_t byteSize, bool isPreset) {
  // A null pointer or a negative size refuses the chunk.
  if (data == nullptr || byteSize < 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const auto size = static_cast<size_t>(byteSize);
  const int version = identity_.chunkVersion.version;
  // A versioned effect reads its own version and the unversioned form, told
  // apart by their sizes; any other version is refused.
  const size_t head = versionSize();
  if (isPreset) {
    // The size decides the form. Example: with 5 parameters and version 2, 20 bytes is the old
    // form, upgraded, while 24 bytes must begin with 2.0f.
    if (size == valuesSize()) return applyProgramValues(bytes, head != 0);
    if (head == 0 || size != head + valuesSize()) return 0;
    if (ByteReader({bytes, head}).readF32LE() != static_cast<float>(version)) return 0;
    return applyProgramValues(bytes + head, false);
  }
  const size_t records =
      static_cast<size_t>(identity_.numPrograms) * (kProgramNameSize + valuesSize());
  bool unversioned = false;
  // For banks the version is the first byte: with version 2 and R bytes of records, R is accepted
  // as the old form and R + 4 only when it starts with byte 2.
  if (size == records) {
    unversioned = head != 0;
  } else if (head == 0 || size != head + records || bytes[0] != version) {
    return 0;
  }
  ByteReader reader({bytes + (unversioned ? 0 : head), records});
  // The records are rewritten under the flag, so a render-side program change never copies a
  // half-written record. Only the records change here; the live values stay as they are.
  editFlag_.take();
  for (int p = 0; p < identity_.numPrograms; ++p) {
    const auto name = reader.readBytes(kProgramNameSize);
    std::memcpy(programs_[p].name, name.data(), kProgramNameSize);
    // The last byte is forced to the terminator, so a full name buffer still reads as a string.
    programs_[p].name[kProgramNameSize - 1] = '\0';
    float values[kMaxParameters] = {};
    for (int i = 0; i < parameterCount(); ++i) values[i] = reader.readF32LE();
    if (unversioned && identity_.chunkVersion.upgrade != nullptr)
      identity_.chunkVersion.upgrade(values);
    for (int i = 0; i < parameterCount(); ++i) {
      // Values are sanitised straight into the records, and no hooks run.
      programs_[p].values[i] = sanitised(identity_.parameters[i], values[i]);
    }
  }
  editFlag_.give();
  return 1;
}

void VemoEffect::setSampleRate(float rate) {
  // Zero, negative, NaN and infinite rates are ignored.
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  sampleRate = rate;
  // The rate-dependent rebuild runs first; targets and latency are then recomputed for the new
  // rate.
  sampleRateChanged();
  updateTargets();
  refreshLatency();
}

int32_t VemoEffect::processEvents(vst::VstEvents* events) {
  // An effect without MIDI accepts the events and drops them.
  if (!identity_.receivesMidi) return 1;
  // When the queue does not take the events, the answer is 0.
  return midi_.queue(*events) ? 1 : 0;
}

int32_t VemoEffect::canDo(const char* text) {
  if (std::strcmp(text, "receiveVstEvents") == 0) return 1;
  if (std::strcmp(text, "receiveVstMidiEvent") == 0) return 1;
  if (std::strcmp(text, "midiProgramNames") == 0) return 0;
  return -1;
}

bool VemoEffect::getEffectName(char* name) {
  copyText(name, kTextBufferSize, identity_.effectName);
  return true;
}

bool VemoEffect::getVendorString(char* text) {
  copyText(text, kTextBufferSize, "VEMO");
  return true;
}

bool VemoEffect::getProductString(char* text) {
  copyText(text, kTextBufferSize, identity_.productString);
  return true;
}

bool VemoEffect::getOutputProperties(int32_t index, vst::VstPinProperties* pin) {
  // Only indexes 0 and 1, the stereo pair, are answered.
  if (index < 0 || index > 1) return false;
  copyText(pin->label, identity_.productString);
  pin->flags = vst::kVstPinIsActive | vst::kVstPinIsStereo;
  return true;
}

namespace {

// Header checks shared by the factory and the user bank: the chunk magic in
// either byte order (the parser's), format version 1 and our unique ID.
bool isOurBank(const fx::Header& header, int32_t uniqueId) {
  return header.formatVersion == kEffectVersion && header.fxId == uniqueId;
}

}  // namespace

void VemoEffect::loadFactoryBank() {
  const std::span<const uint8_t> resource =
      resources::findResource("PRESETS", identity_.factoryBankName);
  if (resource.empty()) return;
  const std::vector<uint8_t> copy(resource.begin(), resource.end());
  const auto bank = fx::parseChunkBank(copy);
  // A bank that fails to parse or belongs to another effect leaves the fresh records as they are.
  if (!bank || !isOurBank(bank->header, identity_.uniqueId)) return;
  setChunk(const_cast<uint8_t*>(bank->chunk.data()), static_cast<int32_t>(bank->chunk.size()),
           false);
}

void VemoEffect::loadUserBank(os::SettingsStore& settings) {
  char product[kTextBufferSize] = {};
  getProductString(product);
  // Both names come from the product string: product X gives the key software\X\Data and the value
  // X_UserBank.
  const std::string key = std::string("software\\") + product + "\\Data";
  const std::string valueName = std::string(product) + "_UserBank";
  // When the key holds no data, nothing is read.
  if (settings.largestValueSize(key) == 0) return;
  const std::optional<std::vector<uint8_t>> value = settings.readBinary(key, valueName);
  if (!value) return;

  const auto header = fx::parseHeader(*value);
  if (!header || !isOurBank(*header, identity_.uniqueId)) return;

  if (header->kind == fx::Kind::ChunkBank) {
    const auto bank = fx::parseChunkBank(*value);
    // A chunk bank is applied only while programs travel as chunks.
    if (!bank || (cEffect.flags & vst::effFlagsProgramChunks) == 0) return;
    beginSetProgram();
    setChunk(const_cast<uint8_t*>(bank->chunk.data()), static_cast<int32_t>(bank->chunk.size()),
             false);
    endSetProgram();
  } else if (header->kind == fx::Kind::ParamBank) {
    const auto bank = fx::parseParamBank(*value);
    if (!bank) return;
    // A parameter bank is replayed through setProgram and setParameter, filling each record by
    // selecting it first, and the current program is restored at the end. Programs beyond
    // numPrograms are dropped.
    const int32_t remembered = getProgram();
    for (size_t p = 0; p < bank->programs.size(); ++p) {
      if (static_cast<int32_t>(p) >= identity_.numPrograms) break;
      setProgram(static_cast<int32_t>(p));
      char name[fx::kNameSize + 1] = {};
      std::memcpy(name, bank->programs[p].name.data(),
                  std::min(bank->programs[p].name.size(), fx::kNameSize));
      setProgramName(name);
      // setParameter ignores indexes past the parameter count and inert parameters.
      for (size_t i = 0; i < bank->programs[p].params.size(); ++i) {
        setParameter(static_cast<int32_t>(i), bank->programs[p].params[i]);
      }
    }
    setProgram(remembered);
  }
}

}  // namespace vemo::effects
