// Plug-in side of the VST 2.4 interface: the base class a plug-in derives
// from. It owns the AEffect record the host sees, turns the host's calls into
// virtual operations with the customary default answers, and wraps the calls
// a plug-in makes to its host.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vst/aeff_editor.h"
#include "platform/vst/text_copy.h"
#include "platform/vst/vst_abi.h"

namespace vst {

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback host, int32_t numPrograms, int32_t numParams);
  virtual ~AudioEffect();
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  AEffect* getAeffect() { return &cEffect; }
  static AudioEffect* fromAeffect(AEffect* effect);

  // Dispatcher: maps an opcode onto the virtual operations below.
  virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

  // Life cycle.
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(int32_t size) { blockSize = size; }

  // Processing.
  virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
  virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/,
                                      int32_t /*sampleFrames*/) {}

  // Parameters; text has room for kTextBufferSize bytes.
  virtual void setParameter(int32_t /*index*/, float /*value*/) {}
  virtual float getParameter(int32_t /*index*/) { return 0.0f; }
  virtual void getParameterLabel(int32_t /*index*/, char* /*text*/) {}
  virtual void getParameterDisplay(int32_t /*index*/, char* /*text*/) {}
  virtual void getParameterName(int32_t /*index*/, char* /*text*/) {}

  // Programs and state.
  virtual void setProgram(int32_t program) { curProgram = program; }
  virtual int32_t getProgram() { return curProgram; }
  virtual void setProgramName(const char* /*name*/) {}
  virtual void getProgramName(char* name) { name[0] = '\0'; }
  virtual int32_t getChunk(void** /*data*/, bool /*isPreset*/) { return 0; }
  virtual int32_t setChunk(void* /*data*/, int32_t /*byteSize*/, bool /*isPreset*/) { return 0; }

  // Set-up of the record the host reads.
  void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
  void setNumInputs(int32_t count) { cEffect.numInputs = count; }
  void setNumOutputs(int32_t count) { cEffect.numOutputs = count; }
  void setInitialDelay(int32_t samples) { cEffect.initialDelay = samples; }
  void setEffectVersion(int32_t version) { cEffect.version = version; }
  void hasEditor(bool state) { setFlag(effFlagsHasEditor, state); }
  // Attaches the editor (owned from now on) and reports that there is one.
  void setEditor(std::unique_ptr<AEffEditor> editor);
  AEffEditor* getEditor() const { return editor_.get(); }
  void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
  void canDoubleReplacing(bool state) { setFlag(effFlagsCanDoubleReplacing, state); }
  void programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }
  void isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
  void noSoundInStop(bool state) { setFlag(effFlagsNoSoundInStop, state); }

  // Calls to the host.
  audioMasterCallback getHostCallback() const { return host; }
  intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);
  int32_t getMasterVersion();
  void setParameterAutomated(int32_t index, float value);

  float getSampleRate() const { return sampleRate; }
  int32_t getBlockSize() const { return blockSize; }
  int32_t numPrograms() const { return cEffect.numPrograms; }
  int32_t numParams() const { return cEffect.numParams; }

 protected:
  void setFlag(int32_t flag, bool state);

  AEffect cEffect{};
  audioMasterCallback host;
  float sampleRate = 44100.0f;
  int32_t blockSize = 1024;
  int32_t curProgram = 0;

 private:
  std::unique_ptr<AEffEditor> editor_;
};

}  // namespace vst
