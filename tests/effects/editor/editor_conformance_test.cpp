// Any effect's editor against its layout and the shared controls' laws, on
// the view tree drawn offscreen: sizes and bitmaps, one control per
// parameter placed inside a section, controls that follow the live values
// (at idle, and after reopening), knob drags of one radian per 50 pixels
// with and without a detent, value texts, switches, meters fed by the
// render. The effect comes from the case file linked with this test.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/frame/editor/knob_law.h"
#include "effects/frame/editor/vemo_controls.h"
#include "effects/frame/editor/vemo_editor.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/offscreen.h"
#include "tests/effects/editor/editor_case.h"
#include "tests/effects/editor/editor_host_calls.h"

namespace vemo::effects::editor {
namespace {

// Builds, for each test, the effect from the linked case with recordingHost, an editor over it and
// an offscreen screen, then drives the editor the way a host and a user would: parameter writes
// followed by idle, closing and reopening, and mouse events sent straight to the editor's frame.
// The placements helper filters the layout by kind, so tests can loop over knobs, switches or
// meters. origin reads the case's detents, and display reads the effect's own parameter text for
// comparison with what a knob prints. Host calls are read from gHostCalls, which is cleared in
// SetUp, so each test sees only what happened from opening onwards.
class EditorConformance : public testing::Test {
 protected:
  void SetUp() override {
    // The effect was built by the member initializers before this point, so anything its
    // construction reported is dropped, while calls made during opening stay in the record.
    gHostCalls.clear();
    screen = editor.openOffscreen();
    // ASSERT stops the test here, so no test body runs against a null screen.
    ASSERT_NE(screen, nullptr);
  }

  std::vector<const ControlPlacement*> placements(ControlKind kind) const {
    std::vector<const ControlPlacement*> found;
    for (const ControlPlacement& p : layout.controls)
      if (p.kind == kind) found.push_back(&p);
    return found;
  }
  // The origin the effect's page gives the knob, or NaN.
  float origin(int tag) const {
    for (const KnobOrigin& o : editorCase_.origins)
      if (o.tag == tag) return o.value;
    // NaN marks a knob without a detent; tests test it with std::isnan, because NaN never compares
    // equal.
    return NAN;
  }
  std::string display(int index) {
    // Zero-filled, so an effect that writes nothing yields an empty string.
    char text[64] = {};
    effect->getParameterDisplay(index, text);
    return text;
  }
  // A pointer to a Frame member lets one helper deliver down, move and up events to the editor's
  // frame.
  void mouse(gui::Point p, void (gui::Frame::*handler)(const gui::MouseEvent&),
             int button = gui::kLeftButton) {
    gui::MouseEvent e;
    e.where = p;
    e.button = button;
    // Set on every event, mouseUp included.
    e.leftHeld = true;
    (editor.frame()->*handler)(e);
  }
  void drag(gui::Point from, gui::Point to) {
    mouse(from, &gui::Frame::mouseDown);
    // The halfway point keeps x fixed, so the drag is purely vertical and the knob sees one move
    // before the end point.
    mouse({from.x, (from.y + to.y) / 2}, &gui::Frame::mouseMove);
    mouse(to, &gui::Frame::mouseMove);
    mouse(to, &gui::Frame::mouseUp);
  }
  void click(gui::Point p) {
    mouse(p, &gui::Frame::mouseDown);
    mouse(p, &gui::Frame::mouseUp);
  }

  // Members initialize in declaration order: the case first, then the layout and effect taken from
  // it, then the editor, which needs the effect to exist.
  const EditorCase& editorCase_ = editorCase();
  const EditorLayout& layout = editorCase_.layout;
  std::unique_ptr<VemoEffect> effect = editorCase_.makeEffect(recordingHost);
  VemoEditor editor{*effect, layout};
  gui::OffscreenHost* screen = nullptr;
};

// Besides the window size, the background must be listed first with exactly the layout's size, and
// each listed bitmap must load from the resources at its stated size.
TEST_F(EditorConformance, SizeAndBitmapsAreTheOnesTheEditorNames) {
  vst::ERect* rect = nullptr;
  ASSERT_TRUE(editor.getRect(&rect));
  EXPECT_EQ(rect->right - rect->left, layout.width);
  EXPECT_EQ(rect->bottom - rect->top, layout.height);
  ASSERT_FALSE(editorCase_.bitmaps.empty());
  EXPECT_STREQ(editorCase_.bitmaps.front().name, "back.png");
  EXPECT_EQ(editorCase_.bitmaps.front().width, layout.width);
  EXPECT_EQ(editorCase_.bitmaps.front().height, layout.height);
  for (const BitmapSize& expected : editorCase_.bitmaps) {
    auto bitmap = gui::Bitmap::fromResource(expected.name);
    ASSERT_TRUE(bitmap) << expected.name;
    EXPECT_EQ(bitmap->width(), expected.width) << expected.name;
    EXPECT_EQ(bitmap->height(), expected.height) << expected.name;
  }
  // A two-state bitmap holds both states at the control's size.
  for (const ControlPlacement& p : layout.controls) {
    if (p.kind != ControlKind::Switch && p.kind != ControlKind::LogoLink) continue;
    auto bitmap = gui::Bitmap::fromResource(p.bitmap);
    ASSERT_TRUE(bitmap) << p.bitmap;
    EXPECT_EQ(bitmap->width(), p.rect.width()) << p.bitmap;
    // Two-state images stack their states vertically: a 32-pixel-high control needs a
    // 64-pixel-high bitmap.
    EXPECT_EQ(bitmap->height(), 2 * p.rect.height()) << p.bitmap;
  }
}

TEST_F(EditorConformance, EveryParameterHasOneControlInsideASectionAndNoneOverlap) {
  // operator[] yields 0 for a tag with no control, so a parameter that has none fails with a count
  // of 0.
  std::map<int, int> controlsOfTag;
  for (const ControlPlacement& p : layout.controls) ++controlsOfTag[p.tag];
  for (int index = 0; index < effect->parameterCount(); ++index) {
    // Inert parameters need no control and are not counted.
    if (effect->identity().parameters[index].inert) continue;
    EXPECT_EQ(controlsOfTag[index], 1) << "parameter " << index;
    EXPECT_NE(editor.control(index), nullptr) << "parameter " << index;
  }
  const gui::Rect background{0, 0, layout.width, layout.height};
  for (size_t i = 0; i < layout.controls.size(); ++i) {
    const ControlPlacement& p = layout.controls[i];
    // The intersection equals the rect only when the control lies wholly inside the background.
    EXPECT_EQ(p.rect.intersect(background), p.rect) << "tag " << p.tag;
    EXPECT_EQ(controlsOfTag[p.tag], 1) << "tag " << p.tag;
    if (p.kind != ControlKind::LogoLink) {
      bool inSection = false;
      // A control passes if any single section contains it whole.
      for (const SectionSpec& s : layout.sections) inSection |= s.rect.intersect(p.rect) == p.rect;
      EXPECT_TRUE(inSection) << "tag " << p.tag << " lies outside every section";
      // Below the section's title strip; a light may sit in it (the
      // compressor's reduction light beside its section's title).
      for (const SectionSpec& s : layout.sections) {
        // Only lights may reach into the top 16 pixels of a section they touch.
        if (s.rect.intersects(p.rect) && p.kind != ControlKind::Led) {
          EXPECT_GE(p.rect.top, s.rect.top + 16) << "tag " << p.tag;
        }
      }
    }
    // Starting at j = i + 1 checks each pair of controls once.
    for (size_t j = i + 1; j < layout.controls.size(); ++j) {
      EXPECT_FALSE(p.rect.intersects(layout.controls[j].rect))
          << "tags " << p.tag << " and " << layout.controls[j].tag;
    }
  }
}

TEST_F(EditorConformance, ControlsFollowTheLiveValuesAtIdleAndShowThemAfterReopening) {
  const int count = effect->parameterCount();
  // Round 1 shifts the index by count, so values change between rounds: with 5 parameters, index 0
  // gets 0.2 in round 0 and fmod(2.05, 1) = 0.05 in round 1, and a reopened editor showing stale
  // values fails.
  auto valueFor = [count](int index, int round) {
    return std::fmod(0.2f + 0.37f * static_cast<float>(index + round * count), 1.0f);
  };
  for (int round = 0; round < 2; ++round) {
    for (int index = 0; index < count; ++index) effect->setParameter(index, valueFor(index, round));
    if (round == 0) {
      editor.idle();
    } else {
      editor.close();
      screen = editor.openOffscreen();
      ASSERT_NE(screen, nullptr);
    }
    for (const ControlPlacement& p : layout.controls) {
      // Tags at or beyond the parameter count belong to no parameter, and SwitchMenu controls are
      // left out of this comparison.
      if (p.tag >= count || p.kind == ControlKind::SwitchMenu) continue;
      EXPECT_EQ(editor.control(p.tag)->value(), effect->getParameter(p.tag))
          << "tag " << p.tag << (round == 0 ? " at idle" : " after reopening");
    }
  }
  // Controls that pick up host-set values must not report them back through automation or edits.
  EXPECT_TRUE(gHostCalls.empty()) << "values that came from the host are not sent back";
}

TEST_F(EditorConformance, FiftyPixelsUpTurnAKnobOneRadianAndTellTheHostInOrder) {
  for (const ControlPlacement* p : placements(ControlKind::Knob)) {
    gHostCalls.clear();
    // The knob starts at 0 and idle makes it show that, so the drag begins from the bottom of its
    // range.
    effect->setParameter(p->tag, 0.0f);
    editor.idle();
    const gui::Point c = p->rect.centre();
    drag(c, {c.x, c.y - 50});
    // One radian of a full turn, or of 340° when the knob has a 20° detent band.
    const bool detent = !std::isnan(origin(p->tag));
    EXPECT_EQ(dynamic_cast<CVemoKnob&>(*editor.control(p->tag)).law().hasDetent(), detent)
        << p->label;
    // Fifty pixels up is one radian, so the value becomes 1/span: about 0.159 for a full turn of
    // 2π, or about 0.168 for 340° when the detent takes 20°.
    const float span = KnobLaw::kTwoPi - (detent ? 2.0f * KnobLaw::kHalfBand : 0.0f);
    const float after = effect->getParameter(p->tag);
    EXPECT_NEAR(after, 1.0f / span, 2e-4f) << p->label;
    editor.idle();
    // The record was cleared before setParameter and idle, so this exact list also requires that
    // neither of them, nor the halfway move, adds a call: one begin, one automate carrying the
    // final value, one end.
    const std::vector<HostCall> expected = {{vst::audioMasterBeginEdit, p->tag, 0.0f},
                                            {vst::audioMasterAutomate, p->tag, after},
                                            {vst::audioMasterEndEdit, p->tag, 0.0f}};
    EXPECT_EQ(gHostCalls, expected) << p->label;
  }
}

TEST_F(EditorConformance, KnobsPrintTheirLabelAndTheParameterTextGreyAtTheirOrigin) {
  for (const ControlPlacement* p : placements(ControlKind::Knob)) {
    auto& knob = dynamic_cast<CVemoKnob&>(*editor.control(p->tag));
    for (float v : {0.0f, 0.3f, 0.5f, 1.0f}) {
      effect->setParameter(p->tag, v);
      editor.idle();
      EXPECT_EQ(knob.valueText(), display(p->tag)) << p->label << " at " << v;
      // The text is grey only at the detent value, or at 0 for a knob without a detent.
      const float rest = std::isnan(origin(p->tag)) ? 0.0f : origin(p->tag);
      EXPECT_EQ(knob.valueTextResting(), v == rest) << p->label << " at " << v;
      // The frame is v × 63 truncated: 0.3 gives 18, 0.5 gives 31 and 1 gives 63.
      EXPECT_EQ(knob.frameIndex(), static_cast<int>(v * 63)) << p->label;
    }
  }
  // Entries are applied in list order and each is checked right after it is set, so one tag may
  // appear several times with different values.
  for (const KnobText& t : editorCase_.texts) {
    effect->setParameter(t.tag, t.value);
    editor.idle();
    EXPECT_EQ(dynamic_cast<CVemoKnob&>(*editor.control(t.tag)).valueText(), t.text)
        << "tag " << t.tag << " at " << t.value;
  }
}

TEST_F(EditorConformance, SwitchesShowOffBelowOneAndAClickToggles) {
  const auto switches = placements(ControlKind::Switch);
  for (const ControlPlacement* p : switches) {
    auto& sw = dynamic_cast<CVemoSwitch&>(*editor.control(p->tag));
    // 0.7 leaves the switch showing off, since only a full 1 shows on.
    effect->setParameter(p->tag, 0.7f);  // automation: acts as on, shows off
    editor.idle();
    EXPECT_EQ(sw.state(), 0) << p->bitmap;
    gHostCalls.clear();
    click(p->rect.centre());
    // From 0.7 the first click lands on 0 rather than 1, and the second click on 1.
    EXPECT_EQ(effect->getParameter(p->tag), 0.0f) << p->bitmap;
    click(p->rect.centre());
    EXPECT_EQ(effect->getParameter(p->tag), 1.0f) << p->bitmap;
    EXPECT_EQ(display(p->tag), "on") << p->bitmap;
    EXPECT_EQ(sw.state(), 1) << p->bitmap;
    editor.idle();
    // Each click yields begin, automate and end, so two clicks give six calls, and entry 4 is the
    // second click's automate.
    ASSERT_EQ(gHostCalls.size(), 6u) << p->bitmap;
    EXPECT_EQ(gHostCalls[4], (HostCall{vst::audioMasterAutomate, p->tag, 1.0f})) << p->bitmap;
  }
}

TEST_F(EditorConformance, MetersShowWhatTheRenderPlayed) {
  const auto meters = placements(ControlKind::Meter);
  // The limiter shows its gain reduction instead (its own test).
  if (meters.empty()) GTEST_SKIP() << "no output meters";
  ASSERT_EQ(meters.size(), 2u);
  for (const ControlPlacement* p : meters) {
    // Before any render, nothing is lit, so the lit part starts at the meter's bottom edge.
    EXPECT_EQ(dynamic_cast<CVemoVu&>(*editor.control(p->tag)).litTop(), p->rect.bottom);
  }
  // A loud block through the effect as it stands: both meters rise.
  effect->setSampleRate(44100.0f);
  effect->resume();
  std::vector<float> left(4096), right(4096), outLeft(4096), outRight(4096);
  for (size_t i = 0; i < left.size(); ++i) {
    // The right channel is the left inverted, so both channels carry the same 0.8-peak level. The
    // sine advances 0.05 radians per sample, a period of about 126 samples.
    left[i] = 0.8f * std::sin(0.05f * static_cast<float>(i));
    right[i] = -left[i];
  }
  float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  for (int block = 0; block < 8; ++block) effect->processReplacing(inputs, outputs, 4096);
  editor.idle();
  for (const ControlPlacement* p : meters) {
    // More than 10 pixels must be lit after eight 4096-frame blocks followed by one idle.
    EXPECT_LT(dynamic_cast<CVemoVu&>(*editor.control(p->tag)).litTop(), p->rect.bottom - 10)
        << "tag " << p->tag;
  }
}

}  // namespace
}  // namespace vemo::effects::editor
