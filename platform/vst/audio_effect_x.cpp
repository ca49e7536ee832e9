/*
 * Extends the base dispatcher with the VST 2.x opcodes, handing every other opcode to
 * AudioEffect::dispatcher, and wraps the matching calls a plug-in makes to its host. Boolean
 * answers become 1 or 0 for the host; text and pin answers are filled in local buffers and copied
 * out with bounds, and several opcodes answer 0 for a null pointer before the plug-in is called.
 * The host-call wrappers pass their arguments through callHost and turn its answer into a bool or
 * an int32.
 */
#include "platform/vst/audio_effect_x.h"

#include <cstring>

#include "platform/vst/text_copy.h"

namespace vst {
namespace {

// Pin answers are built in a local record and copied out with both labels
// terminated, whatever the plug-in wrote.
template <typename Fill>
intptr_t answerPin(void* ptr, Fill fill) {
  // A null destination gets 0 without the plug-in being asked.
  if (ptr == nullptr) return 0;
  VstPinProperties pin{};
  const bool result = fill(&pin);
  pin.label[sizeof(pin.label) - 1] = '\0';
  pin.shortLabel[sizeof(pin.shortLabel) - 1] = '\0';
  // The whole record is copied out, so the host's record receives zeros in any field the plug-in
  // left unset.
  std::memcpy(ptr, &pin, sizeof(pin));
  return result ? 1 : 0;
}

}  // namespace

AudioEffectX::AudioEffectX(audioMasterCallback hostCallback, int32_t numPrograms, int32_t numParams)
    : AudioEffect(hostCallback, numPrograms, numParams) {}

void AudioEffectX::resume() {
  // A synth asks the host for MIDI each time processing resumes; a subclass that overrides resume
  // must call this one to keep that request.
  if ((cEffect.flags & effFlagsIsSynth) != 0) callHost(audioMasterWantMidi, 0, 1);
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
  switch (opcode) {
    case effProcessEvents:
      return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
      return ptr != nullptr && string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
      return answerText(ptr, kVstMaxProgNameLen, [&](char* text) {
        return getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
      });
    // No pin has a negative index: such a query is answered here, so no
    // plug-in computes with it (index - 1 of INT32_MIN overflows).
    case effGetInputProperties:
      if (index < 0) return 0;
      return answerPin(ptr, [&](VstPinProperties* pin) { return getInputProperties(index, pin); });
    case effGetOutputProperties:
      if (index < 0) return 0;
      return answerPin(ptr, [&](VstPinProperties* pin) { return getOutputProperties(index, pin); });
    case effGetPlugCategory:
      return getPlugCategory();
    case effOfflineNotify:
      return offlineNotify(static_cast<VstAudioFile*>(ptr), static_cast<int32_t>(value), index != 0)
                 ? 1
                 : 0;
    case effOfflinePrepare:
      return offlinePrepare(static_cast<VstOfflineTask*>(ptr), static_cast<int32_t>(value)) ? 1 : 0;
    case effOfflineRun:
      return offlineRun(static_cast<VstOfflineTask*>(ptr), static_cast<int32_t>(value)) ? 1 : 0;
    case effProcessVarIo:
      return processVariableIo(static_cast<VstVariableIo*>(ptr)) ? 1 : 0;
    case effSetSpeakerArrangement:
      // This opcode carries the input arrangement in value, as a pointer-sized integer, and the
      // output arrangement in ptr.
      return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                   static_cast<VstSpeakerArrangement*>(ptr))
                 ? 1
                 : 0;
    case effGetSpeakerArrangement:
      // Here value and ptr hold the addresses where the plug-in stores its input and output
      // arrangements.
      return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                   static_cast<VstSpeakerArrangement**>(ptr))
                 ? 1
                 : 0;
    case effSetBypass:
      return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
      return answerText(ptr, kVstMaxEffectNameLen,
                        [&](char* text) { return getEffectName(text) ? 1 : 0; });
    case effGetVendorString:
      return answerText(ptr, kVstMaxVendorStrLen,
                        [&](char* text) { return getVendorString(text) ? 1 : 0; });
    case effGetProductString:
      return answerText(ptr, kVstMaxProductStrLen,
                        [&](char* text) { return getProductString(text) ? 1 : 0; });
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
      return ptr != nullptr ? canDo(static_cast<const char*>(ptr)) : 0;
    case effGetTailSize:
      return getTailSize();
    case effGetParameterProperties:
      return ptr != nullptr &&
                     getParameterProperties(index, static_cast<VstParameterProperties*>(ptr))
                 ? 1
                 : 0;
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
      // The float opt is truncated to an int32_t before it reaches the plug-in.
      return onKeyDown(index, static_cast<int32_t>(value), static_cast<int32_t>(opt)) ? 1 : 0;
    case effEditKeyUp:
      return onKeyUp(index, static_cast<int32_t>(value), static_cast<int32_t>(opt)) ? 1 : 0;
    case effSetEditKnobMode:
      return setEditKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case effGetMidiProgramName:
      return getMidiProgramName(index, static_cast<MidiProgramName*>(ptr));
    case effGetCurrentMidiProgram:
      return getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr));
    case effGetMidiProgramCategory:
      return getMidiProgramCategory(index, static_cast<MidiProgramCategory*>(ptr));
    case effHasMidiProgramsChanged:
      return hasMidiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName:
      return getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) ? 1 : 0;
    case effBeginSetProgram:
      return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
      return endSetProgram() ? 1 : 0;
    case effShellGetNextPlugin:
      // Shell names get the effect-name bound plus 32 bytes, and the lambda returns
      // getNextShellPlugin's value unchanged rather than reducing it to 1 or 0.
      return answerText(ptr, kVstMaxEffectNameLen + 32,
                        [&](char* text) { return getNextShellPlugin(text); });
    case effStartProcess:
      return startProcess();
    case effStopProcess:
      return stopProcess();
    case effSetTotalSampleToProcess:
      return setTotalSampleToProcess(static_cast<int32_t>(value));
    case effSetPanLaw:
      return setPanLaw(static_cast<int32_t>(value), opt) ? 1 : 0;
    case effBeginLoadBank:
      return beginLoadBank(ptr);
    case effBeginLoadProgram:
      return beginLoadProgram(ptr);
    case effSetProcessPrecision:
      return setProcessPrecision(static_cast<int32_t>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
      return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
      return getNumMidiOutputChannels();
    default:
      // Any opcode not handled above goes to the base dispatcher, so its checks and default
      // answers still apply.
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
  // The host returns the time record's address as an integer; filter goes in value and selects
  // which fields the host fills.
  return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

// beginEdit and endEdit tell the host which parameter the user starts and stops changing; true
// when the host answers nonzero.
bool AudioEffectX::beginEdit(int32_t index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(int32_t index) { return callHost(audioMasterEndEdit, index) != 0; }

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }

bool AudioEffectX::sizeWindow(int32_t width, int32_t height) {
  return callHost(audioMasterSizeWindow, width, height) != 0;
}

int32_t AudioEffectX::canHostDo(const char* text) {
  // The const is cast away because ptr is a plain void pointer; the host's answer is returned
  // narrowed to int32_t.
  return static_cast<int32_t>(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

namespace {
// Hosts write these strings into the buffer we give them; give them a roomy
// one and copy out with the caller's bound.
bool askHostText(AudioEffectX& effect, int32_t opcode, char* text, size_t capacity) {
  // A zeroed buffer of kTextBufferSize bytes; its last byte is forced to zero in case the host
  // fills it entirely.
  char answer[kTextBufferSize] = {};
  const bool ok = effect.callHost(opcode, 0, 0, answer) != 0;
  answer[kTextBufferSize - 1] = '\0';
  // A failed query leaves the caller's buffer holding empty text rather than anything the host
  // wrote.
  copyText(text, capacity, ok ? answer : "");
  return ok;
}
}  // namespace

bool AudioEffectX::getHostVendorString(char* text, size_t capacity) {
  return askHostText(*this, audioMasterGetVendorString, text, capacity);
}

bool AudioEffectX::getHostProductString(char* text, size_t capacity) {
  return askHostText(*this, audioMasterGetProductString, text, capacity);
}

int32_t AudioEffectX::getHostVendorVersion() {
  return static_cast<int32_t>(callHost(audioMasterGetVendorVersion));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
  // The event list travels in ptr; true when the host answers nonzero.
  return callHost(audioMasterProcessEvents, 0, 0, events) != 0;
}

int32_t AudioEffectX::getCurrentProcessLevel() {
  return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}

}  // namespace vst
