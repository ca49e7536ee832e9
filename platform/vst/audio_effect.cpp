/*
 * Implements the base plug-in object behind the VST 2.4 AEffect record. The constructor fills the
 * record and stores this in its object field; each host entry point recovers the object from
 * there, ignores a record without one, and swallows any exception. The dispatcher turns opcodes
 * into virtual calls, checking pointers and ranges first, and effClose deletes the object itself,
 * so nothing may touch it after that opcode returns. Calls towards the host go through callHost,
 * which answers 0 when no host callback was given.
 */
#include "platform/vst/audio_effect.h"

#include "platform/vst/text_copy.h"

namespace vst {
namespace {

// Every entry from the host passes through one of these; nothing thrown
// inside a plug-in may cross into the host.
intptr_t VSTCALLBACK dispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                   void* ptr, float opt) {
  AudioEffect* object = AudioEffect::fromAeffect(effect);
  if (object == nullptr) return 0;
  try {
    return object->dispatcher(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

void VSTCALLBACK processReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                                       int32_t frames) {
  AudioEffect* object = AudioEffect::fromAeffect(effect);
  // Blocks of zero or negative length are never passed to the plug-in.
  if (object == nullptr || frames <= 0) return;
  try {
    object->processReplacing(inputs, outputs, frames);
  } catch (...) {
  }
}

void VSTCALLBACK processDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs,
                                             int32_t frames) {
  AudioEffect* object = AudioEffect::fromAeffect(effect);
  if (object == nullptr || frames <= 0) return;
  try {
    object->processDoubleReplacing(inputs, outputs, frames);
  } catch (...) {
  }
}

void VSTCALLBACK setParameterEntry(AEffect* effect, int32_t index, float value) {
  AudioEffect* object = AudioEffect::fromAeffect(effect);
  if (object == nullptr) return;
  try {
    object->setParameter(index, value);
  } catch (...) {
  }
}

float VSTCALLBACK getParameterEntry(AEffect* effect, int32_t index) {
  AudioEffect* object = AudioEffect::fromAeffect(effect);
  if (object == nullptr) return 0.0f;
  try {
    return object->getParameter(index);
  } catch (...) {
    return 0.0f;
  }
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback hostCallback, int32_t numPrograms, int32_t numParams)
    : host(hostCallback) {
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchEntry;
  // The old accumulating entry is answered by replacing, as hosts of the
  // current interface expect of a replacing plug-in.
  cEffect.process = processReplacingEntry;
  cEffect.setParameter = setParameterEntry;
  cEffect.getParameter = getParameterEntry;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  // Defaults of one input and two outputs; setNumInputs, setNumOutputs and setUniqueID replace
  // these values.
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = fourCharCode("NoEf");
  cEffect.version = 1;
  cEffect.processReplacing = processReplacingEntry;
  cEffect.processDoubleReplacing = processDoubleReplacingEntry;
}

AudioEffect::~AudioEffect() {
  if (editor_) editor_->close();
  cEffect.object = nullptr;
}

void AudioEffect::setEditor(std::unique_ptr<AEffEditor> editor) {
  editor_ = std::move(editor);
  // The has-editor flag follows the pointer, so the host is told of an editor only while one is
  // attached.
  hasEditor(editor_ != nullptr);
}

AudioEffect* AudioEffect::fromAeffect(AEffect* effect) {
  return effect != nullptr ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

void AudioEffect::setFlag(int32_t flag, bool state) {
  if (state) {
    cEffect.flags |= flag;
  } else {
    cEffect.flags &= ~flag;
  }
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt) {
  return host != nullptr ? host(&cEffect, opcode, index, value, ptr, opt) : 0;
}

int32_t AudioEffect::getMasterVersion() {
  return static_cast<int32_t>(callHost(audioMasterVersion));
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
  setParameter(index, value);
  // The host receives the new value in the opt argument, after the plug-in has already applied it.
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      // The host is done with this instance; the record dies with it. An
      // editor still open is closed first, while the effect is whole.
      if (editor_) editor_->close();
      close();
      // The object is gone after this line, so the answer is a literal and no member is read.
      delete this;
      return 1;
    case effSetProgram:
      // Only program numbers from 0 to numPrograms - 1 reach setProgram: with 4 programs, 4 or -1
      // is ignored.
      if (value >= 0 && value < cEffect.numPrograms) setProgram(static_cast<int32_t>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (ptr != nullptr) {
        // The host's name is copied with copyText into a zeroed local buffer of kTextBufferSize
        // bytes before the plug-in sees it.
        char name[kTextBufferSize] = {};
        copyText(name, static_cast<const char*>(ptr));
        setProgramName(name);
      }
      return 0;
    case effGetProgramName:
      // Text answers go through answerText with the length bound the interface sets for each
      // opcode.
      return answerText(ptr, kVstMaxProgNameLen, [&](char* text) {
        getProgramName(text);
        return 0;
      });
    case effGetParamLabel:
      return answerText(ptr, kVstExtendedStrLen, [&](char* text) {
        getParameterLabel(index, text);
        return 0;
      });
    case effGetParamDisplay:
      return answerText(ptr, kVstExtendedStrLen, [&](char* text) {
        getParameterDisplay(index, text);
        return 0;
      });
    case effGetParamName:
      return answerText(ptr, kVstExtendedStrLen, [&](char* text) {
        getParameterName(index, text);
        return 0;
      });
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<int32_t>(value));
      return 0;
    case effMainsChanged:
      if (value != 0) {
        resume();
      } else {
        suspend();
      }
      return 0;
    case effGetChunk:
      // The output pointer is cleared first, so the host sees null when the plug-in provides no
      // data; a nonzero index asks for a single program rather than the bank.
      if (ptr == nullptr) return 0;
      *static_cast<void**>(ptr) = nullptr;
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      // value is the chunk's byte size; sizes below zero or beyond the int32 range are refused
      // because setChunk takes an int32_t.
      if (ptr == nullptr || value < 0 || value > INT32_MAX) return 0;
      return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    case effEditGetRect:
      // As for chunks, the rectangle pointer is cleared before the editor is asked, so a failed
      // query leaves null behind.
      if (ptr == nullptr) return 0;
      *static_cast<ERect**>(ptr) = nullptr;
      return editor_ && editor_->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      return editor_ && editor_->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor_) editor_->close();
      return 0;
    case effEditIdle:
      if (editor_) editor_->idle();
      return 0;
    default:
      return 0;
  }
}

}  // namespace vst
