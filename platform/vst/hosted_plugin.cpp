/*
 * Loads a VST 2.x plug-in library, builds its effect through the exported entry point with a host
 * callback, and wraps the returned AEffect record in typed calls. The callback finds its
 * HostContext through effect->user once the constructor has stored the wrapper there, and through
 * a thread-local pointer set around the entry call before that. The wrapper records whether it
 * resumed and started processing, so the destructor can undo those steps before effClose and
 * before releasing the library. Text queries use an oversized zeroed buffer and are cut at the
 * first terminator or at the buffer's end.
 */
#include "platform/vst/hosted_plugin.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os/shared_library.h"
#include "platform/os/utf8_path.h"

namespace vst {

// Tried in this order; load uses the first name that resolves.
const char* const kEntryPointNames[2] = {"VSTPluginMain", "main"};

namespace {

// The context of the plug-in being constructed on this thread: its callback
// arrives before we know its record.
thread_local HostContext* constructingContext = nullptr;

// Sets constructingContext for the duration of one entry call and restores the earlier value, so
// nested loads on one thread get the outer context back and an exception leaves the pointer as it
// was.
struct ConstructionScope {
  explicit ConstructionScope(HostContext& context) : previous(constructingContext) {
    constructingContext = &context;
  }
  ~ConstructionScope() { constructingContext = previous; }
  HostContext* previous;
};

// The one callback handed to every plug-in. A non-null effect->user is read as the HostedPlugin;
// otherwise the thread's constructing context answers, which covers calls made before the entry
// returns its record.
intptr_t VSTCALLBACK hostCallbackEntry(AEffect* effect, int32_t opcode, int32_t index,
                                       intptr_t value, void* ptr, float opt) {
  HostContext* context = nullptr;
  if (effect != nullptr && effect->user != nullptr) {
    context = &static_cast<HostedPlugin*>(effect->user)->context();
  } else {
    context = constructingContext;
  }
  // With no context at all, only the version query gets an answer (kVstVersion); every other
  // opcode gets 0.
  if (context == nullptr) return opcode == audioMasterVersion ? kVstVersion : 0;
  // Exceptions must not unwind into the plug-in's frames, so any thrown by the context becomes 0.
  try {
    return context->onHostCall(effect, opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

}  // namespace

// Every failure returns early with a status and a message naming the path, and plugin stays null;
// only the Loaded path fills it.
LoadResult HostedPlugin::load(const std::string& path, HostContext& context) {
  LoadResult result;
  std::error_code error;
  // The error_code overload keeps a filesystem error from throwing; such an error counts as
  // FileMissing.
  if (!std::filesystem::is_regular_file(vemo::os::pathFromUtf8(path), error)) {
    result.status = LoadStatus::FileMissing;
    result.message = "no plug-in file at \"" + path + "\"";
    return result;
  }

  // A bare file name means the file here, never a search of the system's
  // library folders. Windows separates folders with '\\' too (and "C:x" is
  // a path on drive C).
#if defined(_WIN32)
  const bool bare = path.find_first_of("/\\:") == std::string::npos;
#else
  const bool bare = path.find('/') == std::string::npos;
#endif
  // For example "drum.so" is opened as "./drum.so", while "lib/drum.so" is passed unchanged.
  const std::string loadPath = bare ? "./" + path : path;
  auto library = std::make_unique<vemo::os::SharedLibrary>();
  if (!library->open(loadPath)) {
    result.status = LoadStatus::NotALibrary;
    result.message = "\"" + path + "\" is not a loadable library: " + library->error();
    return result;
  }

  PluginEntryProc entry = nullptr;
  for (const char* name : kEntryPointNames) {
    // symbol gives an untyped address; it is cast to the entry signature, and a null result moves
    // on to the next name.
    entry = reinterpret_cast<PluginEntryProc>(library->symbol(name));
    if (entry != nullptr) break;
  }
  if (entry == nullptr) {
    result.status = LoadStatus::NoEntryPoint;
    result.message = "\"" + path + "\" exports neither VSTPluginMain nor main";
    return result;
  }

  AEffect* effect = nullptr;
  {
    // The scope ends right after the entry call, so callbacks made during construction reach
    // context but the checks below run without it.
    ConstructionScope scope(context);
    try {
      // A plug-in that throws from its entry is treated like one that returned null.
      effect = entry(hostCallbackEntry);
    } catch (...) {
      effect = nullptr;
    }
  }
  if (effect == nullptr) {
    result.status = LoadStatus::EntryRefused;
    result.message = "\"" + path + "\" returned no effect";
    return result;
  }
  // The magic is compared first; a record that passes must also have a dispatcher, because every
  // later call goes through it.
  if (effect->magic != kEffectMagic || effect->dispatcher == nullptr) {
    // Not a record we can talk to, so it cannot be closed either.
    result.status = LoadStatus::BadMagic;
    result.message = "\"" + path + "\" returned a record without the VST magic";
    return result;
  }

  // The constructor is private, hence new rather than make_unique.
  result.plugin.reset(new HostedPlugin(std::move(library), effect, context, path));
  result.status = LoadStatus::Loaded;
  return result;
}

HostedPlugin::HostedPlugin(std::unique_ptr<vemo::os::SharedLibrary> library, AEffect* effect,
                           HostContext& context, std::string path)
    : library_(std::move(library)), effect_(effect), context_(&context), path_(std::move(path)) {
  // From here on hostCallbackEntry resolves the context through this record instead of the
  // thread-local pointer.
  effect_->user = this;
}

// Teardown runs in reverse of setup: stop processing, suspend, close, and only then release the
// library, because the effect's functions live in that library's code.
HostedPlugin::~HostedPlugin() {
  if (processing_) stopProcess();
  if (resumed_) suspend();
  dispatch(effClose);
  effect_ = nullptr;
  library_.reset();
}

// No null check: valid only while effect_ is set, that is, until the destructor.
intptr_t HostedPlugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt) const {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void HostedPlugin::open() { dispatch(effOpen); }

void HostedPlugin::setSampleRate(float rate) { dispatch(effSetSampleRate, 0, 0, nullptr, rate); }

void HostedPlugin::setBlockSize(int32_t size) { dispatch(effSetBlockSize, 0, size); }

void HostedPlugin::resume() {
  // The state flag is set only after the plug-in has answered.
  dispatch(effMainsChanged, 0, 1);
  resumed_ = true;
}

void HostedPlugin::suspend() {
  dispatch(effMainsChanged, 0, 0);
  resumed_ = false;
}

void HostedPlugin::startProcess() {
  dispatch(effStartProcess);
  processing_ = true;
}

void HostedPlugin::stopProcess() {
  dispatch(effStopProcess);
  processing_ = false;
}

// The length is capped at 511 bytes, so byte 511 stays zero even when the plug-in fills the buffer
// without a terminator.
std::string HostedPlugin::text(int32_t opcode, int32_t index, intptr_t value) const {
  // Plug-ins often write more than the nominal sizes; give them room and
  // never trust a terminator.
  char buffer[512] = {};
  dispatch(opcode, index, value, buffer);
  return std::string(buffer, strnlen(buffer, sizeof(buffer) - 1));
}

std::string HostedPlugin::effectName() const { return text(effGetEffectName); }
std::string HostedPlugin::vendorString() const { return text(effGetVendorString); }
std::string HostedPlugin::productString() const { return text(effGetProductString); }
int32_t HostedPlugin::vendorVersion() const {
  return static_cast<int32_t>(dispatch(effGetVendorVersion));
}
int32_t HostedPlugin::vstVersion() const {
  return static_cast<int32_t>(dispatch(effGetVstVersion));
}
int32_t HostedPlugin::category() const {
  return static_cast<int32_t>(dispatch(effGetPlugCategory));
}

int32_t HostedPlugin::canDo(const char* what) const {
  return static_cast<int32_t>(dispatch(effCanDo, 0, 0, const_cast<char*>(what)));
}

bool HostedPlugin::pinProperties(int32_t opcode, int32_t index, VstPinProperties& pin) const {
  // Zeroing first means a plug-in that writes nothing still leaves empty labels.
  pin = VstPinProperties{};
  const bool ok = dispatch(opcode, index, 0, &pin) != 0;
  // Both labels are terminated even when the call failed, so callers can always read them as C
  // strings.
  pin.label[sizeof(pin.label) - 1] = '\0';
  pin.shortLabel[sizeof(pin.shortLabel) - 1] = '\0';
  return ok;
}

bool HostedPlugin::inputProperties(int32_t index, VstPinProperties& pin) const {
  return pinProperties(effGetInputProperties, index, pin);
}

bool HostedPlugin::outputProperties(int32_t index, VstPinProperties& pin) const {
  return pinProperties(effGetOutputProperties, index, pin);
}

int32_t HostedPlugin::tailSize() const { return static_cast<int32_t>(dispatch(effGetTailSize)); }

float HostedPlugin::getParameter(int32_t index) const {
  // A record without the function pointer reads every parameter as 0.
  return effect_->getParameter != nullptr ? effect_->getParameter(effect_, index) : 0.0f;
}

void HostedPlugin::setParameter(int32_t index, float value) const {
  if (effect_->setParameter != nullptr) effect_->setParameter(effect_, index, value);
}

std::string HostedPlugin::parameterName(int32_t index) const {
  return text(effGetParamName, index);
}
std::string HostedPlugin::parameterLabel(int32_t index) const {
  return text(effGetParamLabel, index);
}
std::string HostedPlugin::parameterDisplay(int32_t index) const {
  return text(effGetParamDisplay, index);
}
bool HostedPlugin::canBeAutomated(int32_t index) const {
  return dispatch(effCanBeAutomated, index) != 0;
}

int32_t HostedPlugin::program() const { return static_cast<int32_t>(dispatch(effGetProgram)); }
void HostedPlugin::setProgram(int32_t index) const { dispatch(effSetProgram, 0, index); }

void HostedPlugin::setProgramName(const std::string& name) const {
  // The name is truncated to 23 characters plus a terminator; a 30-character name keeps its first
  // 23.
  char buffer[kVstMaxProgNameLen] = {};
  std::strncpy(buffer, name.c_str(), sizeof(buffer) - 1);
  dispatch(effSetProgramName, 0, 0, buffer);
}

std::string HostedPlugin::programName() const { return text(effGetProgramName); }

bool HostedPlugin::programNameIndexed(int32_t index, std::string& name) const {
  char buffer[512] = {};
  // Same bounded read as text, but the dispatcher's answer is kept as the success flag.
  const bool ok = dispatch(effGetProgramNameIndexed, index, 0, buffer) != 0;
  name.assign(buffer, strnlen(buffer, sizeof(buffer) - 1));
  return ok;
}

bool HostedPlugin::beginSetProgram() const { return dispatch(effBeginSetProgram) != 0; }
bool HostedPlugin::endSetProgram() const { return dispatch(effEndSetProgram) != 0; }

std::span<const uint8_t> HostedPlugin::getChunk(bool isPreset) const {
  void* data = nullptr;
  // The plug-in stores its data pointer through ptr and returns the size; index 1 asks for the
  // current program, 0 for the bank.
  const intptr_t size = dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
  // A null pointer, a size of zero or less, or one above INT32_MAX all give an empty span; the
  // bytes are not copied.
  if (data == nullptr || size <= 0 || size > INT32_MAX) return {};
  return {static_cast<const uint8_t*>(data), static_cast<size_t>(size)};
}

bool HostedPlugin::setChunk(std::span<const uint8_t> data, bool isPreset) const {
  // Sizes above INT32_MAX are refused without calling the plug-in; the const_cast only fits the
  // dispatcher's non-const ptr.
  if (data.size() > INT32_MAX) return false;
  return dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<intptr_t>(data.size()),
                  const_cast<uint8_t*>(data.data())) != 0;
}

int32_t HostedPlugin::processEvents(VstEvents* events) const {
  return static_cast<int32_t>(dispatch(effProcessEvents, 0, 0, events));
}

void HostedPlugin::processReplacing(float** inputs, float** outputs, int32_t frames) const {
  // A record without processReplacing leaves the outputs untouched.
  if (effect_->processReplacing != nullptr)
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

}  // namespace vst
