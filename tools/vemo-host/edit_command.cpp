#include "tools/vemo-host/edit_command.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/gui/png_codec.h"
#include "tools/vemo-host/editor_window.h"
#include "tools/vemo-host/plugin_loading.h"
#include "tools/vemo-host/tool_host.h"

namespace vemo::host {

namespace {

using namespace std::chrono;
constexpr int kBlock = 512;
constexpr double kRate = 44100.0;
constexpr int kIdleMs = 15;

// The tool host, which also tells of the editor's notifications and of
// requests to resize the window.
class EditHost : public ToolHost {
 public:
  EditHost(std::ostream& out, bool trace)
      : ToolHost(kRate, kBlock, 120.0), out_(out), trace_(trace) {}

  intptr_t onHostCall(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                      void* ptr, float opt) override {
    switch (opcode) {
      case vst::audioMasterBeginEdit:
        print("beginEdit %d\n", index);
        return 1;
      case vst::audioMasterAutomate:
        print("automate %d %.6f\n", index, static_cast<double>(opt));
        return 1;
      case vst::audioMasterEndEdit:
        print("endEdit %d\n", index);
        return 1;
      case vst::audioMasterSizeWindow:
        requestedWidth_ = index;
        requestedHeight_ = static_cast<int>(value);
        return 1;
      case vst::audioMasterGetTime: {
        std::lock_guard lock(timeLock_);
        return ToolHost::onHostCall(effect, opcode, index, value, ptr, opt);
      }
      default:
        return ToolHost::onHostCall(effect, opcode, index, value, ptr, opt);
    }
  }

  void advanceTime(int32_t frames) {
    std::lock_guard lock(timeLock_);
    advance(frames);
  }

  std::atomic<int> requestedWidth_{0};
  std::atomic<int> requestedHeight_{0};

 private:
  template <typename... Args>
  void print(const char* format, Args... args) {
    if (!trace_) return;
    char line[96];
    std::snprintf(line, sizeof line, format, args...);
    std::lock_guard lock(outLock_);
    out_ << line << std::flush;
  }
  std::ostream& out_;
  bool trace_;
  std::mutex outLock_;
  std::mutex timeLock_;
};

// Silence through the plug-in in real time, as a host with no input would
// play it.
class SilencePlayer {
 public:
  SilencePlayer(vst::HostedPlugin& plugin, EditHost& host) : plugin_(plugin), host_(host) {
    thread_ = std::thread([this] { run(); });
  }
  ~SilencePlayer() {
    stop_.store(true);
    thread_.join();
  }

 private:
  void run() {
    const int32_t channelsIn = std::max(2, plugin_.numInputs());
    const int32_t channelsOut = std::max(2, plugin_.numOutputs());
    std::vector<float> silence(static_cast<size_t>(kBlock) * channelsIn, 0.0f);
    std::vector<float> output(static_cast<size_t>(kBlock) * channelsOut, 0.0f);
    std::vector<float*> inputs(channelsIn);
    std::vector<float*> outputs(channelsOut);
    for (int32_t c = 0; c < channelsIn; ++c) inputs[c] = &silence[static_cast<size_t>(c) * kBlock];
    for (int32_t c = 0; c < channelsOut; ++c) outputs[c] = &output[static_cast<size_t>(c) * kBlock];
    const auto period = duration_cast<steady_clock::duration>(duration<double>(kBlock / kRate));
    auto next = steady_clock::now();
    while (!stop_.load()) {
      plugin_.processReplacing(inputs.data(), outputs.data(), kBlock);
      host_.advanceTime(kBlock);
      next += period;
      std::this_thread::sleep_until(next);
    }
  }
  vst::HostedPlugin& plugin_;
  EditHost& host_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

bool editorSize(vst::HostedPlugin& plugin, int& width, int& height) {
  vst::ERect* rect = nullptr;
  plugin.dispatch(vst::effEditGetRect, 0, 0, &rect);
  if (rect == nullptr) return false;
  width = rect->right - rect->left;
  height = rect->bottom - rect->top;
  return width > 0 && height > 0;
}

bool writeCapture(EditorWindow& window, const std::string& path, std::ostream& err) {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> png;
  if (!window.capture(pixels, width, height) ||
      !gui::encodePng(reinterpret_cast<const uint8_t*>(pixels.data()), width, height, width * 4,
                      png)) {
    err << "vemo-host: cannot read the window's picture\n";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written =
      file != nullptr && std::fwrite(png.data(), 1, png.size(), file) == png.size();
  if (file != nullptr && std::fclose(file) != 0) return false;
  if (!written) err << "vemo-host: cannot write " << path << "\n";
  return written;
}

}  // namespace

int runEdit(const EditOptions& options, std::ostream& out, std::ostream& err) {
  EditHost host(out, options.trace);
  std::unique_ptr<vst::HostedPlugin> plugin = loadPlugin(options.pluginPath, host, err);
  if (!plugin) return kExitPluginError;
  if (!plugin->hasFlag(vst::effFlagsHasEditor)) {
    err << "vemo-host: " << options.pluginPath << " has no editor\n";
    return kExitPluginError;
  }
  plugin->setSampleRate(static_cast<float>(kRate));
  plugin->setBlockSize(kBlock);
  if (options.program) plugin->setProgram(*options.program);
  for (const auto& [index, value] : options.parameters) plugin->setParameter(index, value);
  plugin->resume();
  plugin->startProcess();

  int width = 0;
  int height = 0;
  editorSize(*plugin, width, height);
  std::string error;
  std::unique_ptr<EditorWindow> window =
      EditorWindow::open(width, height, plugin->effectName(), error);
  if (!window) {
    err << "vemo-host: " << error << "\n";
    return kExitFailure;
  }
  int exitCode = kExitOk;
  {
    SilencePlayer player(*plugin, host);
    plugin->dispatch(vst::effEditOpen, 0, 0,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(window->id())));
    int openedWidth = 0;
    int openedHeight = 0;
    if (editorSize(*plugin, openedWidth, openedHeight) &&
        (openedWidth != width || openedHeight != height)) {
      window->resize(openedWidth, openedHeight);
    }
    const auto start = steady_clock::now();
    while (window->pump(kIdleMs)) {
      plugin->dispatch(vst::effEditIdle);
      if (const int w = host.requestedWidth_.exchange(0); w > 0)
        window->resize(w, host.requestedHeight_.load());
      const double elapsed = duration<double>(steady_clock::now() - start).count();
      if (!options.screenshotPath.empty() && elapsed * 1000.0 >= options.settleMs) {
        if (!writeCapture(*window, options.screenshotPath, err)) exitCode = kExitFileError;
        break;
      }
      if (options.seconds > 0.0 && elapsed >= options.seconds) break;
    }
    plugin->dispatch(vst::effEditClose);
  }
  plugin->stopProcess();
  plugin->suspend();
  if (options.trace) {
    for (int32_t i = 0; i < plugin->numParams(); ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "parameter %d %.6f\n", i,
                    static_cast<double>(plugin->getParameter(i)));
      out << line;
    }
  }
  return exitCode;
}

}  // namespace vemo::host
