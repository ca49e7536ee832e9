// The filter's editor on the view tree, drawn offscreen: the controls' laws
// with synthetic mouse events, what reaches the host and when, and pixels
// that show which frame, state or meter height is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "effects/filter/filter_dsp.h"
#include "effects/filter/filter_editor_layout.h"
#include "effects/filter/filter_identity.h"
#include "effects/filter/filter_parameters.h"
#include "effects/frame/editor/vemo_controls.h"
#include "effects/frame/editor/vemo_editor.h"
#include "effects/frame/effect_plugin.h"
#include "platform/gui/font.h"
#include "platform/gui/offscreen.h"
#include "tests/effects/editor/editor_host_calls.h"

namespace vemo::effects::editor {
namespace {

using namespace vemo::effects::filter;
using FilterPlugin = EffectPlugin<FilterDsp>;

// Tag of the left level meter in kEditorLayout; the tests look it up as a CVemoVu control.
constexpr int kLeftMeter = 18;

// Each test gets a fresh FilterPlugin wired to recordingHost and a VemoEditor opened offscreen, so
// host calls, control values and pixels never carry over between tests.
class FilterEditor : public testing::Test {
 protected:
  void SetUp() override {
    // gHostCalls is one global vector shared by every test in the binary; without clearing it,
    // calls recorded by an earlier test would break the exact-sequence checks.
    gHostCalls.clear();
    // The returned host owns the image that pixel() reads; a null result stops the test here
    // rather than crashing in later dereferences.
    screen = editor.openOffscreen();
    ASSERT_NE(screen, nullptr);
  }

  gui::Frame& frame() { return *editor.frame(); }
  template <class C>
  C& control(int tag) {
    // A dynamic_cast to a reference throws std::bad_cast when the control at this tag is not a C,
    // so a wrong tag or type fails the test instead of yielding a null control.
    return dynamic_cast<C&>(*editor.control(tag));
  }
  gui::Point centre(int tag) { return editor.control(tag)->rect().centre(); }
  // Only the button matters to the frame on a press; the right button is used to show that it
  // starts no value change.
  void press(gui::Point p, int button = gui::kLeftButton) {
    gui::MouseEvent e;
    e.where = p;
    e.button = button;
    frame().mouseDown(e);
  }
  void moveTo(gui::Point p) {
    gui::MouseEvent e;
    e.where = p;
    // The move is sent with the left button held so the frame treats it as a drag of the pressed
    // control.
    e.leftHeld = true;
    frame().mouseMove(e);
  }
  void release(gui::Point p) {
    gui::MouseEvent e;
    e.where = p;
    e.button = gui::kLeftButton;
    frame().mouseUp(e);
  }
  // Press and release at the same point with no move in between, so a knob sees no drag distance.
  void click(gui::Point p) {
    press(p);
    release(p);
  }
  // Draws what is dirty, then answers the colour at p.
  gui::Colour pixel(gui::Point p) {
    // Without this update the image would still hold the last drawn state and miss any control
    // marked dirty since.
    screen->update();
    return screen->image().pixel(p.x, p.y);
  }

  // Declared before the editor so it is constructed first; the editor is built from a reference to
  // this effect.
  std::unique_ptr<FilterPlugin> effect =
      std::make_unique<FilterPlugin>(recordingHost, kFilterIdentity, nullptr);
  VemoEditor editor{*effect, kEditorLayout};
  gui::OffscreenHost* screen = nullptr;
};

// The editor size is 584 × 140, and a request for Arial must resolve to Liberation Sans for the
// drawn text to match.
TEST_F(FilterEditor, SizeComesFromTheBackgroundAndFontIsLiberationSans) {
  vst::ERect* rect = nullptr;
  ASSERT_TRUE(editor.getRect(&rect));
  EXPECT_EQ(rect->right, 584);
  EXPECT_EQ(rect->bottom, 140);
  const gui::FontMatch font = gui::fontMatch("Arial");
  EXPECT_TRUE(font.accepted) << font.family << " " << font.file;
  EXPECT_EQ(font.family, "Liberation Sans");
}

TEST_F(FilterEditor, KnobTextIsGreyAtItsDetentAndWhiteOnceOutOfTheBand) {
  auto& depth = control<CVemoKnob>(kEnvDepth);  // origin 0.5
  ASSERT_EQ(depth.value(), 0.5f);
  EXPECT_TRUE(depth.valueTextResting());
  const gui::Point c = centre(kEnvDepth);
  press(c);
  // The detent band is 10° each way, about 8.7 pixels of vertical drag, so 8 pixels leaves the
  // value at the detent.
  moveTo({c.x, c.y - 8});  // inside the 20° band
  EXPECT_EQ(depth.value(), 0.5f);
  // At 20 pixels the drag is past the band, and the text stops resting.
  moveTo({c.x, c.y - 20});
  EXPECT_GT(depth.value(), 0.5f);
  EXPECT_FALSE(depth.valueTextResting());
  release({c.x, c.y - 20});
  // Without a detent the text rests at 0: the Attack knob.
  EXPECT_TRUE(control<CVemoKnob>(kEnvAttack).valueTextResting());
  EXPECT_EQ(control<CVemoKnob>(kEnvAttack).valueText(), "2ms");
}

TEST_F(FilterEditor, DragMovesTheParameterAtOnceAndTellsTheHostInOrderAtIdle) {
  const gui::Point c = centre(kFilterFrequency);
  const float before = effect->getParameter(kFilterFrequency);
  press(c);
  moveTo({c.x, c.y - 25});
  moveTo({c.x, c.y - 50});
  release({c.x, c.y - 50});
  const float after = effect->getParameter(kFilterFrequency);
  // A full turn of 2π radians covers the whole range, so 50 pixels, one radian, moves the value by
  // 1/(2π), about 0.159.
  EXPECT_NEAR(after - before, 1.0f / KnobLaw::kTwoPi, 1e-4f);  // 50 pixels: one radian
  EXPECT_TRUE(gHostCalls.empty()) << "the event thread never calls the host";
  // Idle is where queued edits go to the host; the two moves reach it as a single automate
  // carrying the final value, bracketed by begin and end.
  editor.idle();
  const std::vector<HostCall> expected = {{vst::audioMasterBeginEdit, kFilterFrequency, 0.0f},
                                          {vst::audioMasterAutomate, kFilterFrequency, after},
                                          {vst::audioMasterEndEdit, kFilterFrequency, 0.0f}};
  EXPECT_EQ(gHostCalls, expected);
}

TEST_F(FilterEditor, ChangesFromAnotherThreadMoveControlsOnlyAtIdle) {
  // Automation or a MIDI program change on the audio thread: the effect
  // only counts the change.
  screen->update();
  effect->setParameter(kFilterQ, 0.9f);
  // The control still shows the default of 0.5 until the editor's idle picks up the change.
  EXPECT_EQ(editor.control(kFilterQ)->value(), 0.5f);
  EXPECT_FALSE(frame().dirty());
  editor.idle();
  EXPECT_EQ(editor.control(kFilterQ)->value(), 0.9f);
  // Switching programs also reaches the controls only through idle; Q returns to the fresh
  // program's 0.5.
  effect->setProgram(1);  // a fresh program
  editor.idle();
  EXPECT_EQ(editor.control(kFilterQ)->value(), 0.5f);
}

TEST_F(FilterEditor, ReopeningShowsTheCurrentValues) {
  // Values set while the editor is closed must appear in the freshly built controls when it
  // reopens.
  editor.close();
  effect->setParameter(kLfoRate, 0.8f);
  effect->setParameter(kLfoWave, 0.75f);
  screen = editor.openOffscreen();
  EXPECT_EQ(editor.control(kLfoRate)->value(), 0.8f);
  // With 5 rows, 0.75 × 4 gives row 3.
  EXPECT_EQ(control<CVemoSelector>(kLfoWave).selectedRow(), 3);
}

// Knob.png is a film strip of 64 frames of 41 × 41 side by side: 64 × 41 = 2624.
TEST_F(FilterEditor, KnobShowsTheFilmStripFrameOfItsValue) {
  auto strip = gui::Bitmap::fromResource("Knob.png");
  ASSERT_TRUE(strip);
  ASSERT_EQ(strip->width(), 2624);
  ASSERT_EQ(strip->height(), 41);
  // The strip is drawn into an image so its pixels, alpha included, can be read for comparison.
  gui::Image frames(strip->width(), strip->height());
  {
    gui::DrawContext context(frames);
    context.drawBitmap(*strip, {0, 0, strip->width(), strip->height()});
  }
  // The knob square: 41 × 41 centred in 41 × 57, so 8 pixels down.
  const gui::Rect r = editor.control(kLfoRate)->rect();
  // Only fully opaque strip pixels are compared, and more than 500 of them must match, so a nearly
  // transparent frame cannot pass by having little to compare.
  auto matches = [&](int frameIndex) {
    screen->update();
    int compared = 0;
    for (int y = 0; y < 41; ++y) {
      for (int x = 0; x < 41; ++x) {
        const gui::Colour want = frames.pixel(frameIndex * 41 + x, y);
        if (want.alpha != 255) continue;  // blended with the background
        if (screen->image().pixel(r.left + x, r.top + 8 + y) != want) return false;
        ++compared;
      }
    }
    return compared > 500;
  };
  effect->setParameter(kLfoRate, 0.5f);
  editor.idle();
  // A value of 0.5 gives 0.5 × 63 = 31.5, which truncates to frame 31.
  EXPECT_TRUE(matches(31));  // trunc(0.5 × 63)
  // Frame 63 must not match as well, or the check could not tell frames apart.
  EXPECT_FALSE(matches(63));
  effect->setParameter(kLfoRate, 1.0f);
  editor.idle();
  EXPECT_TRUE(matches(63));
}

TEST_F(FilterEditor, SwitchAtSevenTenthsDrawsOffAndAClickTurnsItOff) {
  // A stored 0.7 is shown as the off state.
  effect->setParameter(kLfoLevel, 0.7f);
  editor.idle();
  auto& sw = control<CVemoSwitch>(kLfoLevel);
  EXPECT_EQ(sw.state(), 0);
  auto states = gui::Bitmap::fromResource("Lfo.png");
  // Lfo.png stacks the off image above the on image, each one control height tall.
  gui::Image reference(states->width(), states->height());
  {
    gui::DrawContext context(reference);
    context.drawBitmap(*states, {0, 0, states->width(), states->height()});
  }
  const gui::Rect r = sw.rect();
  const gui::Point inside{r.left + 1, r.top + r.height() / 2};
  const gui::Colour shown = pixel(inside);
  EXPECT_EQ(shown, reference.pixel(1, r.height() / 2));  // the off image
  // The two images must differ at the sampled point, or the pixel checks could not tell them
  // apart.
  EXPECT_NE(reference.pixel(1, r.height() / 2), reference.pixel(1, r.height() + r.height() / 2));
  // Each click toggles from the state drawn: off to 0, then on to 1.
  click(r.centre());
  EXPECT_EQ(effect->getParameter(kLfoLevel), 0.0f);
  click(r.centre());
  EXPECT_EQ(effect->getParameter(kLfoLevel), 1.0f);
  EXPECT_EQ(pixel(inside), reference.pixel(1, r.height() + r.height() / 2));  // the on image
}

TEST_F(FilterEditor, SelectorClickedInItsThirdRowSetsAHalfAndHighlightsIt) {
  auto& wave = control<CVemoSelector>(kLfoWave);  // 5 rows of 16 pixels
  const gui::Rect r = wave.rect();
  // A y of 2 × 16 + 3 lies in row 2; with 5 rows the value is row / 4 = 0.5.
  click({r.left + 5, r.top + 2 * 16 + 3});
  EXPECT_EQ(effect->getParameter(kLfoWave), 0.5f);
  EXPECT_EQ(wave.selectedRow(), 2);
  auto icons = gui::Bitmap::fromResource("LfoWaves.png");
  gui::Image reference(icons->width(), icons->height());
  {
    gui::DrawContext context(reference);
    context.drawBitmap(*icons, {0, 0, icons->width(), icons->height()});
  }
  // Row 2 shows the right (selected) column, row 0 the left one.
  const int x = 2;
  // In LfoWaves.png the left column at x 0 holds the plain icons and the column at x 24 the
  // highlighted ones.
  EXPECT_EQ(pixel({r.left + x, r.top + 2 * 16 + 1}), reference.pixel(24 + x, 2 * 16 + 1));
  EXPECT_EQ(pixel({r.left + x, r.top + 1}), reference.pixel(x, 1));
  // Rows below the last clamp to it; the three-row selector steps by halves.
  click({r.left + 5, r.bottom - 1});
  EXPECT_EQ(effect->getParameter(kLfoWave), 1.0f);
  // The filter-type selector has three rows; its centre is row 1, which is 1 / 2.
  click(editor.control(kFilterType)->rect().centre());
  EXPECT_EQ(effect->getParameter(kFilterType), 0.5f);
}

TEST_F(FilterEditor, MeterFillsThreeQuartersAtHalfAndHalfAtAQuarter) {
  EXPECT_FLOAT_EQ(CVemoVu::litFraction(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(CVemoVu::litFraction(0.5f), 0.75f);
  EXPECT_FLOAT_EQ(CVemoVu::litFraction(0.25f), 0.5f);
  // At 0.001, the lit fraction times 60 rows truncates to 0, so the meter lights no pixel.
  EXPECT_EQ(static_cast<int>(CVemoVu::litFraction(0.001f) * 60), 0);  // -60 dB lights no pixel
  for (float broken : {NAN, INFINITY, -1.0f}) EXPECT_EQ(CVemoVu::litFraction(broken), 0.0f);

  auto& meter = control<CVemoVu>(kLeftMeter);  // 10 × 60
  const gui::Rect r = meter.rect();
  // The idle call decays the peak by 0.98 before showing it.
  effect->peakLeft.set(0.5f / 0.98f);
  editor.idle();
  EXPECT_EQ(meter.litTop(), r.bottom - 45);
  // A peak of 0.25 lights 0.5 × 60 = 30 rows.
  effect->peakLeft.set(0.25f / 0.98f);
  editor.idle();
  EXPECT_EQ(meter.litTop(), r.bottom - 30);
  // The picture: lit below the top of the lit part, unlit above it.
  auto vu = gui::Bitmap::fromResource("Vu.png");
  // Vu.png holds the unlit picture in rows 0–59 and the lit picture in rows 60–119, so a lit pixel
  // is read 60 rows lower.
  gui::Image reference(vu->width(), vu->height());
  {
    gui::DrawContext context(reference);
    context.drawBitmap(*vu, {0, 0, vu->width(), vu->height()});
  }
  const int y = r.bottom - 10;  // a lit row, below the cap
  EXPECT_EQ(pixel({r.left + 4, y}), reference.pixel(4, 60 + (y - r.top)));
  // Top + 10 lies above the lit top at bottom − 30, so it shows the unlit picture.
  EXPECT_EQ(pixel({r.left + 4, r.top + 10}), reference.pixel(4, 10));

  // A render that went wrong shows an empty meter, and the peak recovers.
  effect->peakLeft.set(NAN);
  editor.idle();
  EXPECT_EQ(meter.litTop(), r.bottom);
  EXPECT_EQ(effect->peakLeft.value(), 0.0f);
}

TEST_F(FilterEditor, StepMenuChoosesAStepIndexAndShowsTheSixthAsOneSixteenth) {
  auto& step = control<CVemoSwitchMenu>(kEnvStep);
  click(step.rect().centre());
  // The click opens the step menu on the offscreen host rather than changing the value directly.
  ASSERT_TRUE(screen->menuOpen());
  const gui::Menu& menu = screen->openMenu();
  ASSERT_EQ(menu.entries.size(), 5u);
  EXPECT_EQ(menu.entries[4].text, "1/16");
  EXPECT_TRUE(menu.entries[0].checked);
  // Choosing an entry stores a step index as the live value; the host sees it as index / 5, so 3
  // becomes 0.6.
  screen->chooseMenuEntry(3);  // "1/8"
  EXPECT_EQ(effect->liveValues()[kEnvStep], 3.0f);
  EXPECT_FLOAT_EQ(effect->getParameter(kEnvStep), 0.6f);
  editor.idle();
  // The menu choice reaches the host as a begin, an automate and an end at the next idle.
  ASSERT_EQ(gHostCalls.size(), 3u);
  EXPECT_FLOAT_EQ(gHostCalls[1].value, 0.6f);  // index / 5
  // Host automation of 0.97 stores 5, which shows as the last entry.
  effect->setParameter(kEnvStep, 0.97f);
  editor.idle();
  EXPECT_EQ(step.value(), 5.0f);
  EXPECT_EQ(step.entryIndex(), 4);
  // Dismissing the menu changes nothing.
  click(step.rect().centre());
  // An index of −1 dismisses the menu without choosing.
  screen->chooseMenuEntry(-1);
  EXPECT_EQ(effect->liveValues()[kEnvStep], 5.0f);
}

TEST_F(FilterEditor, OtherButtonsOnlyBeginAndEndAnEdit) {
  const gui::Point c = centre(kMix);
  // A right-button press on Mix must bracket an edit without moving the value away from 0.5.
  press(c, gui::kRightButton);
  release(c);
  // A left click on another control follows, so only the first two recorded calls are checked, and
  // they must belong to Mix.
  click(editor.control(kFilterType)->rect().centre());
  editor.idle();
  EXPECT_EQ(effect->getParameter(kMix), 0.5f);
  ASSERT_GE(gHostCalls.size(), 2u);
  EXPECT_EQ(gHostCalls[0], (HostCall{vst::audioMasterBeginEdit, kMix, 0.0f}));
  EXPECT_EQ(gHostCalls[1], (HostCall{vst::audioMasterEndEdit, kMix, 0.0f}));
}

}  // namespace
}  // namespace vemo::effects::editor
