/*
 * Describes the limiter's editor as data: one section frame, the Threshold and Release knobs, a
 * logo link and a gain meter that the frame cannot draw itself, which it builds through
 * makeGainMeter.
 */
#include "effects/limiter/limiter_editor_layout.h"

#include "effects/frame/effect_plugin.h"
#include "effects/limiter/limiter_dsp.h"
#include "effects/limiter/limiter_gain_meter.h"
#include "effects/limiter/limiter_parameters.h"
#include "platform/gui/bitmap.h"

namespace vemo::effects::limiter {

namespace {

using editor::ControlKind;
using editor::ControlPlacement;
using editor::SectionSpec;

constexpr SectionSpec kSections[] = {
    {"PEAK LEVEL METER", {6, 24, 297, 108}},
};

// The meter's rect is 140 by 44 pixels, exactly two bars of kBarHeight 22; the Own kind with
// kGainMeterTag leaves its construction to makeOwnControl.
const ControlPlacement kControls[] = {
    {ControlKind::Knob, kThreshold, {18, 40, 59, 97}, nullptr, "Threshold"},
    {ControlKind::Knob, kRelease, {78, 40, 119, 97}, nullptr, "Release"},
    {ControlKind::Own, kGainMeterTag, {145, 46, 285, 90}, "Vu.png"},
    {ControlKind::LogoLink, 10, {10, 8, 105, 24}, "vemoUrl.png"},
};

std::unique_ptr<editor::OwnControl> makeGainMeter(VemoEffect& effect,
                                                  const ControlPlacement& placement) {
  // The static_cast is unchecked, so effect must be the EffectPlugin<LimiterDsp> this layout is
  // paired with; the meter then reads the followers the render writes.
  LimiterMeters& meters = static_cast<EffectPlugin<LimiterDsp>&>(effect).dsp().meters();
  return std::make_unique<CVemoVuLimiter>(placement.rect, placement.tag, meters,
                                          gui::Bitmap::fromResource(placement.bitmap));
}

}  // namespace

const editor::EditorLayout kEditorLayout = {
    .artName = "limiter",
    .width = 303,
    .height = 114,
    .accent = {230, 70, 70, 255},
    .title = "LIMITER",
    .sections = kSections,
    .controls = kControls,
    .makeOwnControl = makeGainMeter,
};

}  // namespace vemo::effects::limiter
