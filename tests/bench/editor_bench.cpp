// The filter's editor drawn offscreen (the same drawing the X11 window
// presents): a full redraw, one knob redrawn per drag step, and an idle call
// with nothing changed, which must draw nothing. Memory per open editor is
// reported as a counter (bytes the heap grew by while opening it).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "effects/filter/filter_dsp.h"
#include "effects/filter/filter_editor_layout.h"
#include "effects/filter/filter_identity.h"
#include "effects/filter/filter_parameters.h"
#include "effects/frame/editor/vemo_editor.h"
#include "effects/frame/effect_plugin.h"
#include "platform/gui/offscreen.h"

namespace {

using namespace vemo;
using namespace vemo::effects;
using FilterPlugin = EffectPlugin<FilterDsp>;

struct OpenEditor {
  std::unique_ptr<FilterPlugin> effect =
      std::make_unique<FilterPlugin>(nullptr, kFilterIdentity, nullptr);
  editor::VemoEditor editor{*effect, filter::kEditorLayout};
  gui::OffscreenHost* screen = editor.openOffscreen();
};

void FullRedraw(benchmark::State& state) {
  OpenEditor open;
  for (auto _ : state) {
    open.screen->redrawAll();
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = 584 * 140;
}
BENCHMARK(FullRedraw)->Unit(benchmark::kMicrosecond);

void KnobDragStep(benchmark::State& state) {
  OpenEditor open;
  open.screen->update();
  gui::Frame& frame = *open.editor.frame();
  const gui::Point c = open.editor.control(filter::kFilterFrequency)->rect().centre();
  gui::MouseEvent press;
  press.where = c;
  press.button = gui::kLeftButton;
  frame.mouseDown(press);
  int y = c.y;
  int direction = -1;
  size_t pixels = 0;
  for (auto _ : state) {
    y += direction;
    if (y < c.y - 150 || y > c.y + 150) direction = -direction;
    gui::MouseEvent move;
    move.where = {c.x, y};
    move.leftHeld = true;
    frame.mouseMove(move);
    for (const gui::Rect& r : open.screen->update())
      pixels += static_cast<size_t>(r.width()) * r.height();
  }
  state.counters["pixels/step"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(KnobDragStep)->Unit(benchmark::kMicrosecond);

void IdleWithNothingChanged(benchmark::State& state) {
  OpenEditor open;
  open.editor.idle();
  open.screen->update();
  size_t drawn = 0;
  for (auto _ : state) {
    open.editor.idle();
    drawn += open.screen->update().size();
  }
  state.counters["rects drawn"] = static_cast<double>(drawn);
}
BENCHMARK(IdleWithNothingChanged);

void MemoryPerOpenEditor(benchmark::State& state) {
  auto effect = std::make_unique<FilterPlugin>(nullptr, kFilterIdentity, nullptr);
  editor::VemoEditor editor(*effect, filter::kEditorLayout);
  editor.openOffscreen();  // bitmaps and fonts are loaded once per library
  editor.close();
  double grown = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    editor.openOffscreen();
    grown = static_cast<double>(mallinfo2().uordblks - before);
    state.PauseTiming();
    editor.close();
    state.ResumeTiming();
  }
  state.counters["bytes"] = grown;
}
BENCHMARK(MemoryPerOpenEditor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
