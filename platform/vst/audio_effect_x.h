// Extended plug-in base: the VST 2.x operations (events, pins, identity
// strings, capabilities, offline and speaker operations) with the customary
// default answers, and the 2.x calls to the host.
#pragma once

#include "platform/vst/audio_effect.h"

namespace vst {

struct VstSpeakerArrangement;  // opaque: only passed through
struct VstParameterProperties;
struct VstVariableIo;
struct VstOfflineTask;
struct VstAudioFile;
struct MidiProgramName;
struct MidiProgramCategory;
struct MidiKeyName;

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback host, int32_t numPrograms, int32_t numParams);

  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

  // Resuming a synth asks the host for MIDI events.
  void resume() override;

  // Events and parameters.
  virtual int32_t processEvents(VstEvents* /*events*/) { return 0; }
  virtual bool canParameterBeAutomated(int32_t /*index*/) { return false; }
  virtual bool string2parameter(int32_t /*index*/, char* /*text*/) { return false; }
  virtual bool getParameterProperties(int32_t /*index*/, VstParameterProperties* /*p*/) {
    return false;
  }
  virtual bool getProgramNameIndexed(int32_t /*category*/, int32_t /*index*/, char* /*text*/) {
    return false;
  }
  virtual bool beginSetProgram() { return false; }
  virtual bool endSetProgram() { return false; }
  virtual int32_t beginLoadBank(void* /*patchChunkInfo*/) { return 0; }
  virtual int32_t beginLoadProgram(void* /*patchChunkInfo*/) { return 0; }

  // Pins and speakers.
  virtual bool getInputProperties(int32_t /*index*/, VstPinProperties* /*p*/) { return false; }
  virtual bool getOutputProperties(int32_t /*index*/, VstPinProperties* /*p*/) { return false; }
  virtual bool setSpeakerArrangement(VstSpeakerArrangement* /*in*/,
                                     VstSpeakerArrangement* /*out*/) {
    return false;
  }
  virtual bool getSpeakerArrangement(VstSpeakerArrangement** /*in*/,
                                     VstSpeakerArrangement** /*out*/) {
    return false;
  }
  virtual bool setBypass(bool /*onOff*/) { return false; }
  virtual bool setPanLaw(int32_t /*type*/, float /*value*/) { return false; }
  virtual bool setProcessPrecision(int32_t /*precision*/) { return false; }
  virtual bool processVariableIo(VstVariableIo* /*io*/) { return false; }
  virtual int32_t setTotalSampleToProcess(int32_t value) { return value; }
  virtual int32_t startProcess() { return 0; }
  virtual int32_t stopProcess() { return 0; }
  virtual int32_t getNumMidiInputChannels() { return 0; }
  virtual int32_t getNumMidiOutputChannels() { return 0; }

  // Offline processing (not offered by default).
  virtual bool offlineNotify(VstAudioFile* /*ptr*/, int32_t /*numAudioFiles*/, bool /*start*/) {
    return false;
  }
  virtual bool offlinePrepare(VstOfflineTask* /*tasks*/, int32_t /*count*/) { return false; }
  virtual bool offlineRun(VstOfflineTask* /*tasks*/, int32_t /*count*/) { return false; }

  // Identity; texts have room for kTextBufferSize bytes.
  virtual bool getEffectName(char* /*name*/) { return false; }
  virtual bool getVendorString(char* /*text*/) { return false; }
  virtual bool getProductString(char* /*text*/) { return false; }
  virtual int32_t getVendorVersion() { return 0; }
  virtual int32_t getPlugCategory() { return kPlugCategUnknown; }
  virtual int32_t getVstVersion() { return kVstVersion; }
  virtual intptr_t vendorSpecific(int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/,
                                  float /*opt*/) {
    return 0;
  }
  // 1 yes, -1 no, 0 don't know.
  virtual int32_t canDo(const char* /*text*/) { return 0; }
  virtual int32_t getTailSize() { return 0; }

  // Editor keys and MIDI program names.
  virtual bool onKeyDown(int32_t /*character*/, int32_t /*virtualKey*/, int32_t /*modifier*/) {
    return false;
  }
  virtual bool onKeyUp(int32_t /*character*/, int32_t /*virtualKey*/, int32_t /*modifier*/) {
    return false;
  }
  virtual bool setEditKnobMode(int32_t /*mode*/) { return false; }
  virtual int32_t getMidiProgramName(int32_t /*channel*/, MidiProgramName* /*name*/) { return 0; }
  virtual int32_t getCurrentMidiProgram(int32_t /*channel*/, MidiProgramName* /*name*/) {
    return -1;
  }
  virtual int32_t getMidiProgramCategory(int32_t /*channel*/, MidiProgramCategory* /*c*/) {
    return 0;
  }
  virtual bool hasMidiProgramsChanged(int32_t /*channel*/) { return false; }
  virtual bool getMidiKeyName(int32_t /*channel*/, MidiKeyName* /*keyName*/) { return false; }
  virtual int32_t getNextShellPlugin(char* /*name*/) { return 0; }

  // Calls to the host.
  VstTimeInfo* getTimeInfo(int32_t filter);
  bool beginEdit(int32_t index);
  bool endEdit(int32_t index);
  bool updateDisplay();
  bool ioChanged();
  bool sizeWindow(int32_t width, int32_t height);
  // 1 yes, -1 no, 0 don't know.
  int32_t canHostDo(const char* text);
  bool getHostVendorString(char* text, size_t capacity);
  bool getHostProductString(char* text, size_t capacity);
  int32_t getHostVendorVersion();
  bool sendVstEventsToHost(VstEvents* events);
  int32_t getCurrentProcessLevel();
};

}  // namespace vst
