// Host side of the VST 2.4 interface: loads a plug-in library, constructs its
// effect through the entry point with our host callback, and offers typed
// calls on the AEffect. Used by the drum machine's slots and by the tools.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/vst/vst_abi.h"

namespace vemo::os {
class SharedLibrary;
}

namespace vst {

// What a host answers the plug-ins it loads. effect is null (or the plug-in's
// record, not yet returned to us) while a plug-in is being constructed.
class HostContext {
 public:
  virtual ~HostContext() = default;
  virtual intptr_t onHostCall(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                              void* ptr, float opt) = 0;
};

enum class LoadStatus {
  Loaded,
  FileMissing,   // nothing at the path
  NotALibrary,   // the loader refused the file
  NoEntryPoint,  // neither "VSTPluginMain" nor "main"
  EntryRefused,  // the entry returned no effect
  BadMagic,      // the returned record is not an AEffect
};

class HostedPlugin;

struct LoadResult {
  std::unique_ptr<HostedPlugin> plugin;
  LoadStatus status = LoadStatus::Loaded;
  std::string message;  // a sentence for the user when status is not Loaded
};

class HostedPlugin {
 public:
  // Loads the library at path and constructs its effect. The context must
  // outlive the plug-in.
  static LoadResult load(const std::string& path, HostContext& context);

  // Suspends the effect if it is running, closes it and unloads the library.
  ~HostedPlugin();
  HostedPlugin(const HostedPlugin&) = delete;
  HostedPlugin& operator=(const HostedPlugin&) = delete;

  AEffect* effect() const { return effect_; }
  const std::string& path() const { return path_; }
  HostContext& context() const { return *context_; }

  // Raw dispatcher call.
  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f) const;

  // Record fields.
  int32_t uniqueId() const { return effect_->uniqueID; }
  int32_t version() const { return effect_->version; }
  int32_t numInputs() const { return effect_->numInputs; }
  int32_t numOutputs() const { return effect_->numOutputs; }
  int32_t numParams() const { return effect_->numParams; }
  int32_t numPrograms() const { return effect_->numPrograms; }
  int32_t flags() const { return effect_->flags; }
  bool hasFlag(int32_t flag) const { return (effect_->flags & flag) != 0; }
  int32_t initialDelay() const { return effect_->initialDelay; }

  // Life cycle.
  void open();
  void setSampleRate(float rate);
  void setBlockSize(int32_t size);
  void resume();   // effMainsChanged 1
  void suspend();  // effMainsChanged 0
  bool isResumed() const { return resumed_; }
  void startProcess();
  void stopProcess();

  // Identity.
  std::string effectName() const;
  std::string vendorString() const;
  std::string productString() const;
  int32_t vendorVersion() const;
  int32_t vstVersion() const;
  int32_t category() const;
  // 1 yes, -1 no, 0 don't know.
  int32_t canDo(const char* text) const;
  bool inputProperties(int32_t index, VstPinProperties& pin) const;
  bool outputProperties(int32_t index, VstPinProperties& pin) const;
  int32_t tailSize() const;

  // Parameters.
  float getParameter(int32_t index) const;
  void setParameter(int32_t index, float value) const;
  std::string parameterName(int32_t index) const;
  std::string parameterLabel(int32_t index) const;
  std::string parameterDisplay(int32_t index) const;
  bool canBeAutomated(int32_t index) const;

  // Programs and state.
  int32_t program() const;
  void setProgram(int32_t index) const;
  void setProgramName(const std::string& name) const;
  std::string programName() const;
  // The name of program index; false when the plug-in does not answer.
  bool programNameIndexed(int32_t index, std::string& name) const;
  bool beginSetProgram() const;
  bool endSetProgram() const;
  // The plug-in's chunk; the bytes stay the plug-in's until its next call.
  std::span<const uint8_t> getChunk(bool isPreset) const;
  bool setChunk(std::span<const uint8_t> data, bool isPreset) const;

  // Processing (audio thread).
  int32_t processEvents(VstEvents* events) const;
  void processReplacing(float** inputs, float** outputs, int32_t frames) const;

 private:
  HostedPlugin(std::unique_ptr<vemo::os::SharedLibrary> library, AEffect* effect,
               HostContext& context, std::string path);
  std::string text(int32_t opcode, int32_t index = 0, intptr_t value = 0) const;
  bool pinProperties(int32_t opcode, int32_t index, VstPinProperties& pin) const;

  std::unique_ptr<vemo::os::SharedLibrary> library_;
  AEffect* effect_;
  HostContext* context_;
  std::string path_;
  bool resumed_ = false;
  bool processing_ = false;
};

// The entry name a plug-in library exports, in the order hosts look for it.
extern const char* const kEntryPointNames[2];

}  // namespace vst
