/*
 * Runs a plug-in's editor in an X window while a Player thread feeds the plug-in audio in real
 * time, and can save the window as a PNG. runEdit loads and starts the plug-in, opens the window
 * at the editor's reported size, starts the Player, opens the editor into the window and pumps
 * window events until it is closed, the time runs out or the screenshot is due. EditHost is shared
 * by both threads: its time lock keeps the Player's transport advance apart from time queries, and
 * its atomics carry resize requests to the pump loop.
 */
#include "tools/vemo-host/edit_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/gui/png_codec.h"
#include "tools/vemo-host/audio_output.h"
#include "tools/vemo-host/editor_window.h"
#include "tools/vemo-host/plugin_loading.h"
#include "tools/vemo-host/tool_host.h"
#include "tools/wavio/wav_reader.h"

namespace vemo::host {

namespace {

using namespace std::chrono;
// The one block size for setBlockSize, the Player's buffers and each advance of the transport.
constexpr int kBlock = 512;
constexpr double kDefaultRate = 44100.0;
// How long each pump waits for window events before the editor gets its idle call.
constexpr int kIdleMs = 15;

// The tool host, which also tells of the editor's notifications and of
// requests to resize the window.
class EditHost : public ToolHost {
 public:
  EditHost(std::ostream& out, bool trace, double rate)
      : ToolHost(rate, kBlock, 120.0), out_(out), trace_(trace) {}

  // Can be reached from the pump loop and from the Player thread; edit notifications are only
  // printed and answered with 1, and a resize request is only recorded for the pump loop to act
  // on.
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
      // Time queries share timeLock_ with advanceTime, so a query never sees the Player's advance
      // half done.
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

  // Set by the plug-in's resize request and taken by runEdit's loop, which swaps the width back to
  // 0 so each request is acted on once.
  std::atomic<int> requestedWidth_{0};
  std::atomic<int> requestedHeight_{0};

 private:
  template <typename... Args>
  void print(const char* format, Args... args) {
    if (!trace_) return;
    // Longer lines are cut short by snprintf; the lock keeps lines from the two threads from
    // interleaving.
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

// The plug-in played in real time on a thread of its own, as a host plays
// it: the input file looped (or silence) in, its first two outputs to the
// audio device. Without a device it runs on the clock and is not heard.
class Player {
 public:
  Player(vst::HostedPlugin& plugin, EditHost& host, const wavio::WavAudio* input, double rate,
         std::unique_ptr<AudioOutput> output)
      : plugin_(plugin), host_(host), input_(input), rate_(rate), output_(std::move(output)) {
    // The thread starts at once; every member it reads is already initialised by the time this
    // body runs.
    thread_ = std::thread([this] { run(); });
  }
  ~Player() {
    // The loop checks stop_ once per block, so the join waits for at most the block in progress
    // and its sleep.
    stop_.store(true);
    thread_.join();
  }
  bool deviceFailed() const { return deviceFailed_.load(); }

 private:
  // The next block of the input, looped; silence without one.
  void fillInput(std::vector<float*>& inputs) {
    const size_t length = input_ != nullptr ? input_->frameCount() : 0;
    for (size_t c = 0; c < inputs.size(); ++c) {
      float* to = inputs[c];
      if (length == 0) {
        std::fill(to, to + kBlock, 0.0f);
        continue;
      }
      // An input with fewer channels than the plug-in repeats its last channel on the rest.
      const std::vector<float>& from = input_->channels[std::min(c, input_->channels.size() - 1)];
      size_t at = position_;
      for (int32_t i = 0; i < kBlock; ++i) {
        to[i] = from[at];
        if (++at == length) at = 0;
      }
    }
    // Keeps the read point for the next block: a 1000-frame file starts blocks at 0, 512, 24, and
    // the copy above wraps at the file's end within a block.
    if (length != 0) position_ = (position_ + kBlock) % length;
  }

  void run() {
    // At least two buffers each way, so the stereo copy below always has two output channels to
    // read.
    const int32_t channelsIn = std::max(2, plugin_.numInputs());
    const int32_t channelsOut = std::max(2, plugin_.numOutputs());
    std::vector<float> in(static_cast<size_t>(kBlock) * channelsIn, 0.0f);
    std::vector<float> out(static_cast<size_t>(kBlock) * channelsOut, 0.0f);
    std::vector<float> interleaved(static_cast<size_t>(kBlock) * 2, 0.0f);
    std::vector<float*> inputs(channelsIn);
    std::vector<float*> outputs(channelsOut);
    for (int32_t c = 0; c < channelsIn; ++c) inputs[c] = &in[static_cast<size_t>(c) * kBlock];
    for (int32_t c = 0; c < channelsOut; ++c) outputs[c] = &out[static_cast<size_t>(c) * kBlock];
    // A one-output plug-in is heard on both sides, since its second buffer is never written.
    const float* right = plugin_.numOutputs() >= 2 ? outputs[1] : outputs[0];
    const auto start = steady_clock::now();
    int64_t played = 0;
    while (!stop_.load()) {
      fillInput(inputs);
      plugin_.processReplacing(inputs.data(), outputs.data(), kBlock);
      host_.advanceTime(kBlock);
      played += kBlock;
      if (output_) {
        for (int32_t i = 0; i < kBlock; ++i) {
          interleaved[2 * i] = outputs[0][i];
          interleaved[2 * i + 1] = right[i];
        }
        // A failing device is dropped for good; the plug-in keeps running and runEdit reports it
        // after the editor closes.
        if (!output_->write(interleaved.data(), kBlock)) {
          deviceFailed_.store(true);
          output_.reset();
        }
      }
      // A device paces the loop by blocking; the clock holds it to real time
      // when there is none or the device takes blocks faster than it plays
      // them (ALSA's null device).
      const int32_t allowedAhead = output_ ? output_->bufferFrames() : 0;
      // Target time for the end of this block: at 44100 Hz with a 4096-frame device buffer, after
      // 44100 frames the loop sleeps until about 0.907 s from start; early on the target lies in
      // the past and the sleep returns at once.
      const double ahead = static_cast<double>(played - allowedAhead) / rate_;
      std::this_thread::sleep_until(start +
                                    duration_cast<steady_clock::duration>(duration<double>(ahead)));
    }
  }
  vst::HostedPlugin& plugin_;
  EditHost& host_;
  const wavio::WavAudio* input_;
  double rate_;
  std::unique_ptr<AudioOutput> output_;
  size_t position_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> deviceFailed_{false};
  std::thread thread_;
};

// Asks the editor for its rectangle; false when it gives none or an empty one, though width and
// height may already be overwritten then.
bool editorSize(vst::HostedPlugin& plugin, int& width, int& height) {
  vst::ERect* rect = nullptr;
  plugin.dispatch(vst::effEditGetRect, 0, 0, &rect);
  if (rect == nullptr) return false;
  width = rect->right - rect->left;
  height = rect->bottom - rect->top;
  return width > 0 && height > 0;
}

// Captures the window, encodes it as PNG with four bytes per pixel per row, and writes it to path.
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

const char kEditUsage[] =
    "  vemo-host edit " VEMO_HOST_PLUGIN_FILE
    " [options]\n"
    "      opens the plug-in's editor in a window and runs until it is closed;\n"
    "      the plug-in plays in real time through the default audio device\n"
    "      (silently, with a message, when there is none)\n"
    "      --program N      select program N first\n"
    "      --param I=V      set parameter I to V (0..1); may be repeated\n"
    "      --input FILE     play this WAV file through the plug-in, looped, at the\n"
    "                       file's sample rate (default: silence at 44100 Hz)\n"
    "      --device NAME    ALSA playback device (default \"default\"; \"none\" for\n"
    "                       no sound)\n"
    "      --trace          print the editor's beginEdit/automate/endEdit calls, and\n"
    "                       every parameter's value when the window closes\n"
    "      --seconds S      close the editor after S seconds\n"
    "  vemo-host screenshot " VEMO_HOST_PLUGIN_FILE
    " OUT.png [--program N] [--param I=V]... [--settle MS]\n"
    "      opens the editor on the current display, lets it draw (default 600 ms)\n"
    "      and saves the window as a PNG\n";

int runEdit(const EditOptions& options, std::ostream& out, std::ostream& err) {
  wavio::WavAudio input;
  if (!options.inputPath.empty()) {
    wavio::WavReadResult read = wavio::readWavFile(options.inputPath);
    if (!read.ok()) {
      err << "vemo-host: cannot read " << options.inputPath << ": " << read.error << "\n";
      return kExitFileError;
    }
    input = std::move(read.audio);
  }
  // The session runs at the input file's rate, or 44100 Hz for silence.
  const double rate = input.frameCount() > 0 ? input.sampleRate : kDefaultRate;
  EditHost host(out, options.trace, rate);
  std::unique_ptr<vst::HostedPlugin> plugin = loadPlugin(options.pluginPath, host, err);
  if (!plugin) return kExitPluginError;
  if (!plugin->hasFlag(vst::effFlagsHasEditor)) {
    err << "vemo-host: " << options.pluginPath << " has no editor\n";
    return kExitPluginError;
  }
  // Rate, block size, program and parameters are set before resume and startProcess, so the
  // plug-in starts with them.
  plugin->setSampleRate(static_cast<float>(rate));
  plugin->setBlockSize(kBlock);
  if (options.program) plugin->setProgram(*options.program);
  for (const auto& [index, value] : options.parameters) plugin->setParameter(index, value);
  plugin->resume();
  plugin->startProcess();

  int width = 0;
  int height = 0;
  // When the editor reports no size yet, the window opens at its default size and is resized after
  // effEditOpen.
  editorSize(*plugin, width, height);
  std::string error;
  std::unique_ptr<EditorWindow> window =
      EditorWindow::open(width, height, plugin->effectName(), error);
  if (!window) {
    err << "vemo-host: " << error << "\n";
    return kExitFailure;
  }
  std::unique_ptr<AudioOutput> output;
  // An empty device name means no output; a device that cannot be opened leaves the plug-in
  // running unheard.
  if (!options.device.empty()) {
    std::string audioError;
    output = openAudioOutput(options.device, rate, audioError);
    if (output)
      err << "vemo-host: playing through audio device \"" << output->name() << "\"\n";
    else
      err << "vemo-host: " << audioError << "; the plug-in runs, silently\n";
  }
  int exitCode = kExitOk;
  {
    // The scope ends the Player, stopping and joining its thread, before stopProcess and suspend,
    // so processReplacing is not called after the plug-in is suspended.
    Player player(*plugin, host, input.frameCount() > 0 ? &input : nullptr, rate,
                  std::move(output));
    // The window id is handed to the plug-in as its parent, cast to a pointer.
    plugin->dispatch(vst::effEditOpen, 0, 0,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(window->id())));
    int openedWidth = 0;
    int openedHeight = 0;
    // The editor is asked again once opened, and the window follows when the size differs.
    if (editorSize(*plugin, openedWidth, openedHeight) &&
        (openedWidth != width || openedHeight != height)) {
      window->resize(openedWidth, openedHeight);
    }
    const auto start = steady_clock::now();
    while (window->pump(kIdleMs)) {
      plugin->dispatch(vst::effEditIdle);
      // Only a positive width counts as a request; the height is read after the width is taken.
      if (const int w = host.requestedWidth_.exchange(0); w > 0)
        window->resize(w, host.requestedHeight_.load());
      const double elapsed = duration<double>(steady_clock::now() - start).count();
      // A screenshot is taken once settleMs have passed, and the loop then ends whether or not it
      // was written.
      if (!options.screenshotPath.empty() && elapsed * 1000.0 >= options.settleMs) {
        if (!writeCapture(*window, options.screenshotPath, err)) exitCode = kExitFileError;
        break;
      }
      // A seconds value of 0 leaves only the window's closing to end the loop.
      if (options.seconds > 0.0 && elapsed >= options.seconds) break;
    }
    plugin->dispatch(vst::effEditClose);
    if (player.deviceFailed())
      err << "vemo-host: the audio device stopped working; the plug-in ran on, silently\n";
  }
  plugin->stopProcess();
  plugin->suspend();
  if (options.trace) {
    // Values are read after suspend, once the Player has stopped.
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
