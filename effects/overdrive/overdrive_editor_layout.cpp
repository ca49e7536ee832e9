/*
 * Lays out the overdrive editor as data read by the frame: three section frames, a filter type
 * selector, five knobs, two peak meters and a logo link, with no own-drawn control.
 */
#include "effects/overdrive/overdrive_editor_layout.h"

#include <iterator>

#include "effects/overdrive/overdrive_parameters.h"
#include "effects/resonant_filter/parameter_displays.h"

namespace vemo::effects::overdrive {

namespace {

using editor::ControlKind;
using editor::ControlPlacement;
using editor::Indicator;
using editor::kNoDetent;
using editor::SectionSpec;

constexpr SectionSpec kSections[] = {
    {"DIST", {6, 28, 61, 110}},
    {"FILTER", {66, 28, 201, 110}},
    {"OUTPUT", {206, 28, 338, 110}},
};

const ControlPlacement kControls[] = {
    {ControlKind::Knob, kOverDrive, {13, 46, 54, 103}, nullptr, "Overdrv"},
    {ControlKind::Selector,
     kFilterType,
     {73, 51, 97, 99},
     "FilterType.png",
     nullptr,
     kNoDetent,
     static_cast<int>(std::size(kFilterTypeLabels))},
    {ControlKind::Knob, kFilterFrequency, {103, 46, 144, 103}, nullptr, "Freq"},
    {ControlKind::Knob, kFilterQ, {153, 46, 194, 103}, nullptr, "Q", 0.0f},
    {ControlKind::Knob, kMix, {213, 46, 254, 103}, nullptr, "DIR/EFF", 0.5f},
    {ControlKind::Knob, kLevel, {263, 46, 304, 103}, nullptr, "Level", 0.5f},
    {ControlKind::Meter,
     8,
     {308, 46, 318, 106},
     "Vu.png",
     nullptr,
     kNoDetent,
     0,
     {},
     Indicator::PeakLeft},
    {ControlKind::Meter,
     9,
     {320, 46, 330, 106},
     "Vu.png",
     nullptr,
     kNoDetent,
     0,
     {},
     Indicator::PeakRight},
    {ControlKind::LogoLink, 11, {10, 8, 130, 24}, "vemoUrl.png"},
};

}  // namespace

const editor::EditorLayout kEditorLayout = {
    .artName = "overdrive",
    .width = 344,
    .height = 114,
    .accent = {236, 120, 48, 255},
    .title = "OVERDRIVE",
    .sections = kSections,
    .controls = kControls,
};

}  // namespace vemo::effects::overdrive
