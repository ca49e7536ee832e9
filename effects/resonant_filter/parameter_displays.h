// Value texts of the controls the filter-based effects share (filter type,
// cutoff, resonance, mix and output level). Each function writes at most size
// bytes, terminator included; the signature is the frame's DisplayFunction.
#pragma once

#include <cstddef>

#include "effects/frame/parameter_description.h"

namespace vemo::effects {

// The filter type selector: "Low Pass" below 0.33, "Band Pass" below 0.66,
// else "High Pass" (the filter itself takes trunc(2v); both agree at the
// selector's 0, 0.5 and 1).
inline constexpr const char* kFilterTypeLabels[] = {"Low Pass", "Band Pass", "High Pass"};
inline constexpr float kFilterTypeBounds[] = {0.33f, 0.66f};

// The "FilterType" row of the parameter tables of the filter-based effects
// (default: low pass).
inline constexpr ParameterDescription kFilterTypeParameter{
    "FilterType", 0.0f,  nullptr,           ParameterKind::Choice,
    {},           false, kFilterTypeLabels, kFilterTypeBounds};

// "%iHz" of the cutoff the filter uses for v (33 Hz to 19957 Hz).
void displayFilterFrequency(float value, char* text, size_t size);
// "%.2f" of the value.
void displayPlainValue(float value, char* text, size_t size);
// "%.2f" of 2v - 1 (mix and other centred knobs).
void displayCentred(float value, char* text, size_t size);
// "%.1fdB" of 30v - 15.
void displayLevel(float value, char* text, size_t size);

}  // namespace vemo::effects
