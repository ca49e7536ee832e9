#include "platform/vst/plugin_entry.h"

#include <new>

extern "C" {

__attribute__((visibility("default"))) vst::AEffect* VSTCALLBACK
VSTPluginMain(vst::audioMasterCallback host) {
  if (host == nullptr) return nullptr;
  try {
    const auto version =
        static_cast<int32_t>(host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f));
    if (version == 0) return nullptr;  // a host that does not speak the interface
    vst::AudioEffect* effect = vst::createEffectInstance(host, version);
    return effect != nullptr ? effect->getAeffect() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// Hosts that predate the current entry name look for "main". A Windows DLL
// exports VSTPluginMain under that name too (cmake/plugin-exports.def).
#if !defined(_WIN32)
__attribute__((visibility("default"), alias("VSTPluginMain"))) vst::AEffect* vemoLegacyEntry(
    vst::audioMasterCallback host) __asm__("main");
#endif

}  // extern "C"
