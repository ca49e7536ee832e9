// The VST 2.4 binary interface: records, callback types and numbers, declared
// here from the published layout. Field order and sizes are the contract with
// every host and plug-in; nothing here may be reordered or resized.
#pragma once

#include <cstddef>
#include <cstdint>

// Every function that crosses the interface uses the platform's C calling
// convention. On 32-bit Windows that is cdecl, written out so that no compiler
// option (such as one making stdcall the default) can change it.
#if defined(_WIN32) && defined(__i386__)
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

namespace vst {

// Declared ahead because every callback type below takes an AEffect pointer.
struct AEffect;

using audioMasterCallback = intptr_t(VSTCALLBACK*)(AEffect* effect, int32_t opcode, int32_t index,
                                                   intptr_t value, void* ptr, float opt);
using AEffectDispatcherProc = intptr_t(VSTCALLBACK*)(AEffect* effect, int32_t opcode, int32_t index,
                                                     intptr_t value, void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              int32_t sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs,
                                                    double** outputs, int32_t sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, int32_t index, float value);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, int32_t index);
using PluginEntryProc = AEffect*(VSTCALLBACK*)(audioMasterCallback host);

// Packs four characters with the first in the top byte, so "ABCD" gives 0x41424344; the uint8_t
// cast keeps high-bit characters from sign-extending, the uint32_t shifts avoid signed overflow,
// and the terminator code[4] is ignored.
constexpr int32_t fourCharCode(const char (&code)[5]) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                              static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

// HostedPlugin::load rejects any record whose magic differs from this value.
constexpr int32_t kEffectMagic = fourCharCode("VstP");

// The record a plug-in returns from its entry point; the host calls the plug-in only through its
// function pointers and reads its counts and flags directly.
struct AEffect {
  int32_t magic;
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;
  // Pointer-sized, which moves every later offset between 32-bit and 64-bit builds (see the
  // asserts at the end).
  intptr_t resvd1;
  intptr_t resvd2;
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;
  // HostedPlugin stores itself here, and hostCallbackEntry reads it back to find the context.
  void* user;
  int32_t uniqueID;
  int32_t version;
  // HostedPlugin calls this only when it is non-null.
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  // Pads the record to its fixed size of 192 or 144 bytes.
  char future[56];
};

// Single-bit values, combined with | in flags and tested with & by HostedPlugin::hasFlag.
enum EffectFlags : int32_t {
  effFlagsHasEditor = 1,
  effFlagsCanReplacing = 16,
  effFlagsProgramChunks = 32,
  effFlagsIsSynth = 256,
  effFlagsNoSoundInStop = 512,
  effFlagsCanDoubleReplacing = 4096,
};

// The numbers the dispatcher receives unchanged; each must match the interface exactly.
enum EffectOpcodes : int32_t {
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  // value 1 resumes and 0 suspends, as HostedPlugin::resume and suspend send it.
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditIdle = 19,
  effGetChunk = 23,
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effString2Parameter = 27,
  effGetProgramNameIndexed = 29,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effOfflineNotify = 38,
  effOfflinePrepare = 39,
  effOfflineRun = 40,
  effProcessVarIo = 41,
  effSetSpeakerArrangement = 42,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,
  effGetTailSize = 52,
  effGetParameterProperties = 56,
  effGetVstVersion = 58,
  effEditKeyDown = 59,
  effEditKeyUp = 60,
  effSetEditKnobMode = 61,
  effGetMidiProgramName = 62,
  effGetCurrentMidiProgram = 63,
  effGetMidiProgramCategory = 64,
  effHasMidiProgramsChanged = 65,
  effGetMidiKeyName = 66,
  effBeginSetProgram = 67,
  effEndSetProgram = 68,
  effGetSpeakerArrangement = 69,
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetTotalSampleToProcess = 73,
  effSetPanLaw = 74,
  effBeginLoadBank = 75,
  effBeginLoadProgram = 76,
  effSetProcessPrecision = 77,
  effGetNumMidiInputChannels = 78,
  effGetNumMidiOutputChannels = 79,
};

// The opcodes a plug-in passes to the host callback; an answer of 0 to audioMasterVersion makes
// the plug-in entry return no effect.
enum HostOpcodes : int32_t {
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterWantMidi = 6,  // deprecated; what resuming synths still send
  audioMasterGetTime = 7,
  audioMasterProcessEvents = 8,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetInputLatency = 18,
  audioMasterGetOutputLatency = 19,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetAutomationState = 24,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterVendorSpecific = 35,
  audioMasterCanDo = 37,
  audioMasterGetLanguage = 38,
  audioMasterGetDirectory = 41,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
  audioMasterOpenFileSelector = 45,
  audioMasterCloseFileSelector = 46,
};

// Editor bounds in 16-bit coordinates, 8 bytes in all.
struct ERect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

enum EventTypes : int32_t { kVstMidiType = 1 };
enum MidiEventFlags : int32_t { kVstMidiEventIsRealtime = 1 };

// A generic 32-byte event; the 16 data bytes bring it to the same size as VstMidiEvent.
struct VstEvent {
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  char data[16];
};

// Shares the first four fields and the 32-byte size with VstEvent, so it can sit in a VstEvents
// list typed as VstEvent pointers, marked by type kVstMidiType.
struct VstMidiEvent {
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t noteLength;
  int32_t noteOffset;
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

// Variable length: a list with more than two events needs storage for numEvents pointers after the
// header.
struct VstEvents {
  int32_t numEvents;
  intptr_t reserved;
  VstEvent* events[2];  // really numEvents pointers
};

enum TimeInfoFlags : int32_t {
  kVstTransportChanged = 1,
  kVstTransportPlaying = 2,
  kVstTransportCycleActive = 4,
  kVstTransportRecording = 8,
  kVstAutomationWriting = 64,
  kVstAutomationReading = 128,
  kVstNanosValid = 256,
  kVstPpqPosValid = 512,
  kVstTempoValid = 1024,
  kVstBarsValid = 2048,
  kVstCyclePosValid = 4096,
  kVstTimeSigValid = 8192,
  kVstSmpteValid = 16384,
  kVstClockValid = 32768,
};

// flags says which fields hold values, through the kVst...Valid bits.
struct VstTimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  int32_t timeSigNumerator;
  int32_t timeSigDenominator;
  int32_t smpteOffset;
  int32_t smpteFrameRate;
  int32_t samplesToNextClock;
  int32_t flags;
};

enum PinFlags : int32_t {
  kVstPinIsActive = 1,
  kVstPinIsStereo = 2,
  kVstPinUseSpeaker = 4,
};

// HostedPlugin::pinProperties forces the last byte of both labels to zero after each query.
struct VstPinProperties {
  char label[64];
  int32_t flags;
  int32_t arrangementType;
  char shortLabel[8];
  char future[48];
};

enum PlugCategory : int32_t {
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
  kPlugCategSynth = 2,
  kPlugCategAnalysis = 3,
  kPlugCategMastering = 4,
  kPlugCategSpacializer = 5,
  kPlugCategRoomFx = 6,
  kPlugCategSurroundFx = 7,
  kPlugCategRestoration = 8,
  kPlugCategOfflineProcess = 9,
  kPlugCategShell = 10,
  kPlugCategGenerator = 11,
};

// Customary text sizes hosts pass; texts are copied with a bound anyway.
constexpr size_t kVstMaxProgNameLen = 24;
// Nominal sizes of parameter texts, vendor and product strings and effect names, in bytes
// including the terminator.
constexpr size_t kVstMaxParamStrLen = 8;
constexpr size_t kVstMaxVendorStrLen = 64;
constexpr size_t kVstMaxProductStrLen = 64;
constexpr size_t kVstMaxEffectNameLen = 32;
// Bound used for parameter texts that are longer than the nominal 8 bytes.
constexpr size_t kVstExtendedStrLen = 64;

// Reported by the default getVstVersion and by hostCallbackEntry's answer to the version query.
constexpr int32_t kVstVersion = 2400;

// The layout hosts of both widths expect: pointer-sized fields (the function
// pointers, resvd1/resvd2, object, user, the events' reserved field and
// pointers) are 8 bytes and 8-aligned on 64-bit systems, 4 bytes on 32-bit ones.
static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(sizeof(ERect) == 8);
// Eight doubles and six 32-bit ints give 88 bytes, a multiple of 8, so no tail padding.
static_assert(sizeof(VstTimeInfo) == 8 * 8 + 6 * 4);
// On 64-bit, numEvents takes 4 bytes plus 4 of padding and reserved takes 8, giving 16; on 32-bit,
// 4 plus 4 gives 8.
static_assert(offsetof(VstEvents, events) == 2 * sizeof(intptr_t));
#if INTPTR_MAX == INT64_MAX
static_assert(sizeof(void*) == 8);
// Traced on 64-bit: magic and padding 8, four pointers bring it to 40, five int32 to 60, padded to
// 64 for resvd1; two reserved fields reach 80.
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, initialDelay) == 80);
// Three ints and a float take 80 to 96; object and user reach 112, uniqueID and version 120, two
// process pointers 136, and future's 56 bytes 192.
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, future) == 136);
// The 16-byte header plus two 8-byte pointers.
static_assert(sizeof(VstEvents) == 32);
#else
static_assert(sizeof(void*) == 4);
// On 32-bit: 4 plus four pointers is 20, five ints 40, two reserved fields 48, four fields 64,
// object and user 72, two ints 80, two pointers 88, plus 56 gives 144.
static_assert(sizeof(AEffect) == 144);
static_assert(offsetof(AEffect, resvd1) == 40);
static_assert(offsetof(AEffect, initialDelay) == 48);
static_assert(offsetof(AEffect, object) == 64);
static_assert(offsetof(AEffect, uniqueID) == 72);
static_assert(offsetof(AEffect, processReplacing) == 80);
static_assert(offsetof(AEffect, future) == 88);
// The 8-byte header plus two 4-byte pointers.
static_assert(sizeof(VstEvents) == 16);
#endif

}  // namespace vst
