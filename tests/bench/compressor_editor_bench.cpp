// The compressor's editor drawn offscreen: the transfer curve redrawn, and
// one idle call while the render runs (the curve and its dot following the
// render's snapshot, the reduction light, the meters), the block the render
// played before it left out of the time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/compressor/compressor_dsp.h"
#include "effects/compressor/compressor_editor_layout.h"
#include "effects/compressor/compressor_identity.h"
#include "effects/frame/editor/vemo_editor.h"
#include "effects/frame/effect_plugin.h"
#include "platform/gui/offscreen.h"

namespace {

using namespace vemo;
using namespace vemo::effects;

struct OpenEditor {
  OpenEditor()
      : effect(
            std::make_unique<EffectPlugin<CompressorDsp>>(nullptr, kCompressorIdentity, nullptr)),
        editor(*effect, compressor::kEditorLayout) {
    effect->setSampleRate(44100.0f);
    screen = editor.openOffscreen();
  }
  // A block of a loud sine, rising and falling from block to block.
  void play(int block) {
    const float amplitude = 0.2f + 0.8f * static_cast<float>(block % 8) / 8.0f;
    for (size_t i = 0; i < in.size(); ++i)
      in[i] = amplitude * std::sin(0.05f * static_cast<float>(i + block * in.size()));
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {outL.data(), outR.data()};
    effect->processReplacing(inputs, outputs, static_cast<int32_t>(in.size()));
  }
  std::unique_ptr<EffectPlugin<CompressorDsp>> effect;
  editor::VemoEditor editor;
  gui::OffscreenHost* screen = nullptr;
  std::vector<float> in = std::vector<float>(512), outL = in, outR = in;
};

void CompressorCurveRedraw(benchmark::State& state) {
  OpenEditor open;
  gui::Control& curve = *open.editor.control(compressor::kCurveTag);
  for (auto _ : state) {
    curve.invalid();
    open.screen->update();
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = curve.rect().width() * curve.rect().height();
}
BENCHMARK(CompressorCurveRedraw)->Unit(benchmark::kMicrosecond);

void CompressorIdleWhileRendering(benchmark::State& state) {
  OpenEditor open;
  int block = 0;
  double pixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    open.play(block++);
    state.ResumeTiming();
    open.editor.idle();
    for (const gui::Rect& r : open.screen->update()) pixels += r.width() * r.height();
  }
  state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}
BENCHMARK(CompressorIdleWhileRendering)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
