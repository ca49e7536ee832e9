/*
 * Describes the compressor's editor: three labelled sections, then the placement of each control,
 * with knobs bound to parameter indices, the reduction LED, the custom curve view, two peak meters
 * and a logo link. The frame calls back through readIndicator for the LED and makeCurve for the
 * curve view. Both callbacks reach the DSP's CompressorMeters by casting the effect to
 * EffectPlugin<CompressorDsp>. reductionLight turns the per-block reduction flag into a held
 * on/off light.
 */
#include "effects/compressor/compressor_editor_layout.h"

#include "effects/compressor/compressor_curve.h"
#include "effects/compressor/compressor_parameters.h"
#include "effects/frame/effect_plugin.h"

namespace vemo::effects::compressor {

namespace {

using editor::ControlKind;
using editor::ControlPlacement;
using editor::Indicator;
using editor::kNoDetent;
using editor::SectionSpec;

constexpr SectionSpec kSections[] = {
    {"COMPRESSOR", {6, 25, 221, 110}},
    {"ENVELOPE", {226, 25, 381, 110}},
    {"OUTPUT", {386, 25, 471, 110}},
};

// The LED is marked Indicator::Custom, so its value comes from readIndicator; the curve's
// ControlKind::Own placement is built by makeCurve.
const ControlPlacement kControls[] = {
    {ControlKind::Knob, kThreshold, {13, 46, 54, 103}, nullptr, "Threshold"},
    {ControlKind::Knob, kRatio, {63, 46, 104, 103}, nullptr, "Ratio"},
    {ControlKind::Knob, kKnee, {113, 46, 154, 103}, nullptr, "Knee"},
    {ControlKind::Led,
     kReductionLightTag,
     {21, 28, 45, 44},
     "LedGreen.png",
     nullptr,
     kNoDetent,
     0,
     {},
     Indicator::Custom},
    {ControlKind::Own, kCurveTag, {155, 42, 214, 101}},
    {ControlKind::Knob, kLookahead, {233, 46, 274, 103}, nullptr, "Lookahea"},
    {ControlKind::Knob, kAttack, {283, 46, 324, 103}, nullptr, "Attack"},
    {ControlKind::Knob, kRelease, {333, 46, 374, 103}, nullptr, "Release"},
    {ControlKind::Knob, kLevel, {393, 46, 434, 103}, nullptr, "Level", 0.5f},
    editor::peakMeter(9, {446, 46, 456, 106}, Indicator::PeakLeft),
    editor::peakMeter(10, {458, 46, 468, 106}, Indicator::PeakRight),
    {ControlKind::LogoLink, 13, {10, 7, 149, 23}, "vemoUrl.png"},
};

CompressorMeters& metersOf(VemoEffect& effect) {
  // Precondition: the effect must have been created as EffectPlugin<CompressorDsp>, as the
  // compressor's entry point does; any other type makes this downcast undefined.
  return static_cast<EffectPlugin<CompressorDsp>&>(effect).dsp().meters();
}

float readIndicator(VemoEffect& effect, int /*tag*/) { return reductionLight(metersOf(effect)); }

std::unique_ptr<editor::OwnControl> makeCurve(VemoEffect& effect,
                                              const ControlPlacement& placement) {
  // The curve view keeps references to the DSP's meters and the live values, so it must not
  // outlive the effect.
  return std::make_unique<CVemoCompressorCurve>(placement.rect, placement.tag, metersOf(effect),
                                                effect.liveValues());
}

}  // namespace

float reductionLight(CompressorMeters& meters) {
  // On failure, compare_exchange_strong reloads flag with the newer value, leaves it stored
  // undecayed, and the light below is judged from that newer flag.
  float flag = meters.reductionFlag.load(std::memory_order_relaxed);
  // A block that ends meanwhile writes a fresh flag: that one is kept.
  meters.reductionFlag.compare_exchange_strong(flag, flag * 0.9f, std::memory_order_relaxed);
  // After one reducing block the flag is 1.0; successive calls see 0.9, 0.81 and 0.729, all above
  // 0.7 and so on, while the fourth sees 0.6561 and turns the light off.
  return flag * 0.9f > 0.7f ? 1.0f : 0.0f;
}

const editor::EditorLayout kEditorLayout = {
    .artName = "compressor",
    .width = 477,
    .height = 114,
    .accent = {120, 200, 90, 255},
    .title = "COMPRESSOR",
    .sections = kSections,
    .controls = kControls,
    .readIndicator = readIndicator,
    .makeOwnControl = makeCurve,
};

}  // namespace vemo::effects::compressor
