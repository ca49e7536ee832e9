// A host that unloads a plug-in library while an instance is still open
// ("open"), or after closing it ("close"), and then ends. Both the unload and
// the end of the process must finish: a library whose static destructors
// wait for one of its threads inside the system's loader would hang here.
//
//   vemo-unload-probe LIBRARY open|close
//
// Exit codes: 0 done; 1 bad use or the library did not load; 2 the unload did
// not return within the bound (the process is ended by force); 3 the library
// stayed loaded after a clean close (Windows only: there, an instance left
// open keeps the library loaded on purpose, and a closed one must not).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os/shared_library.h"
#include "platform/vst/vst_abi.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr auto kUnloadBound = std::chrono::seconds(20);

intptr_t VSTCALLBACK probeHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

[[noreturn]] void endByForce(int code) {
  std::fflush(stdout);
#if defined(_WIN32)
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));  // takes no loader lock
#endif
  _exit(code);
}

// Ends the process with code 2 unless disarmed before the bound.
class Watchdog {
 public:
  // Returns once the watchdog runs: a thread that has not started yet would
  // wait for the loader lock itself (Windows attaches every new thread to the
  // loaded libraries under it) and never watch.
  explicit Watchdog(const char* what) : what_(what), thread_([this] { watch(); }) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return watching_; });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      disarmed_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    watching_ = true;
    wake_.notify_all();
    if (!wake_.wait_for(lock, kUnloadBound, [this] { return disarmed_; })) {
      std::printf("%s did not return within %lld s\n", what_,
                  static_cast<long long>(kUnloadBound.count()));
      endByForce(2);
    }
  }

  const char* what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool watching_ = false;
  bool disarmed_ = false;
  std::thread thread_;
};

// Whether the module holding this address is still mapped.
bool stillLoaded(const void* address) {
#if defined(_WIN32)
  HMODULE module = nullptr;
  return ::GetModuleHandleExW(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
             static_cast<LPCWSTR>(address), &module) != 0;
#else
  (void)address;
  return true;  // Linux may keep a closed library mapped (unique symbols); not judged
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "open") != 0 && std::strcmp(argv[2], "close") != 0)) {
    std::printf("usage: vemo-unload-probe LIBRARY open|close\n");
    return 1;
  }
  const bool closeFirst = std::strcmp(argv[2], "close") == 0;
  vemo::os::SharedLibrary library;
  if (!library.open(argv[1])) {
    std::printf("cannot load %s: %s\n", argv[1], library.error().c_str());
    return 1;
  }
  auto entry = library.function<vst::PluginEntryProc>("VSTPluginMain");
  vst::AEffect* effect = entry != nullptr ? entry(probeHost) : nullptr;
  if (effect == nullptr || effect->magic != vst::kEffectMagic) {
    std::printf("%s made no effect\n", argv[1]);
    return 1;
  }
  effect->dispatcher(effect, vst::effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
  effect->dispatcher(effect, vst::effSetBlockSize, 0, 512, nullptr, 0.0f);
  effect->dispatcher(effect, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
  // Let the library's timer run a few ticks first.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (closeFirst) {
    effect->dispatcher(effect, vst::effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
  }
  const void* code = reinterpret_cast<const void*>(entry);
  {
    Watchdog watchdog("unloading the library");
    const auto start = std::chrono::steady_clock::now();
    library.close();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("unloaded in %lld ms (instance %s)\n", static_cast<long long>(took.count()),
                closeFirst ? "closed" : "left open");
  }
  const bool loaded = stillLoaded(code);
  std::printf("library %s loaded\n", loaded ? "still" : "no longer");
#if defined(_WIN32)
  if (closeFirst && loaded) return 3;
#endif
  std::fflush(stdout);
  return 0;  // the process exit runs what is left of the library's teardown
}
