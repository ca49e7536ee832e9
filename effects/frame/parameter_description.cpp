/*
 * Converts a parameter's values between the host's 0..1 form and its stored form, picks the label
 * a stored value shows, and writes its value text. Step indexes are the only kind whose stored
 * form differs: storedFromHost scales and truncates, and hostFromStored divides. writeDisplay
 * builds on labelsOf and labelIndex, so a switch without labels of its own falls back to the
 * shared off/on pair.
 */
#include "effects/frame/parameter_description.h"

#include <cmath>
#include <cstdio>

namespace vemo::effects {

namespace {

constexpr const char* kSwitchLabels[] = {"off", "on"};

}  // namespace

std::span<const char* const> switchLabels() { return kSwitchLabels; }

std::span<const char* const> labelsOf(const ParameterDescription& parameter) {
  // A switch with no labels of its own shows the shared pair; every other kind keeps its own span,
  // which may be empty.
  if (parameter.kind == ParameterKind::Switch && parameter.labels.empty()) return kSwitchLabels;
  return parameter.labels;
}

float highestStored(const ParameterDescription& parameter) {
  // Example: scale 4.5 gives 4, so stored indexes run 0..4. The other kinds store the host value
  // unchanged, so 1 is their top.
  return parameter.kind == ParameterKind::StepIndex ? std::floor(parameter.step.scale) : 1.0f;
}

float storedFromHost(const ParameterDescription& parameter, float hostValue) {
  // Truncated, not rounded: with scale 4.5, host value 0.5 gives trunc(2.25) = 2.
  return parameter.kind == ParameterKind::StepIndex ? std::trunc(hostValue * parameter.step.scale)
                                                    : hostValue;
}

float hostFromStored(const ParameterDescription& parameter, float stored) {
  return parameter.kind == ParameterKind::StepIndex ? stored / parameter.step.divisor : stored;
}

int labelIndex(const ParameterDescription& parameter, float stored) {
  const int last = static_cast<int>(labelsOf(parameter).size()) - 1;
  // An empty label list answers 0.
  if (last < 0) return 0;
  switch (parameter.kind) {
    case ParameterKind::Continuous:
      return 0;
    case ParameterKind::Switch:
      return stored == 1.0f ? 1 : 0;
    case ParameterKind::Choice:
      // Bounds rise, so the first bound above the value picks its label. Example: bounds {0.3,
      // 0.6} with three labels give 1 for 0.45 and 2 for 0.6. The loop never goes past the last
      // label, even if there are more bounds.
      for (int i = 0; i < last && i < static_cast<int>(parameter.bounds.size()); ++i) {
        if (stored < parameter.bounds[static_cast<size_t>(i)]) return i;
      }
      return last;
    case ParameterKind::StepIndex:
      if (!(stored >= 0.0f)) return 0;  // NaN too
      // Fractional indexes are cut down, and anything at or past the last label shows the last
      // one: 7 with four labels gives 3.
      return stored >= static_cast<float>(last) ? last : static_cast<int>(stored);
  }
  return 0;
}

float hostValueOfLabel(const ParameterDescription& parameter, int index) {
  const int count = static_cast<int>(labelsOf(parameter).size());
  switch (parameter.kind) {
    case ParameterKind::Continuous:
      return 0.0f;
    case ParameterKind::Switch:
      return index > 0 ? 1.0f : 0.0f;
    case ParameterKind::Choice:
      // Choices spread evenly over 0..1; with three labels, index 1 gives 0.5.
      return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
    case ParameterKind::StepIndex:
      return static_cast<float>(index) / parameter.step.divisor;
  }
  return 0.0f;
}

void writeDisplay(const ParameterDescription& parameter, float stored, char* text, size_t size) {
  if (size == 0) return;
  // The buffer is emptied first, so an inert parameter leaves empty text.
  text[0] = '\0';
  if (parameter.inert) return;
  if (parameter.display != nullptr) {
    parameter.display(stored, text, size);
    return;
  }
  const std::span<const char* const> labels = labelsOf(parameter);
  if (!labels.empty()) {
    std::snprintf(text, size, "%s", labels[static_cast<size_t>(labelIndex(parameter, stored))]);
  } else {
    // With neither labels nor a display function, the bare stored value is shown with two
    // decimals.
    std::snprintf(text, size, "%.2f", static_cast<double>(stored));
  }
}

}  // namespace vemo::effects
