// One row of an effect's parameter table: everything the frame, the editor
// and hosts need to know about a parameter (its name, kind, range, default,
// choice labels and value text), kept in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vemo::effects {

// Writes the value text of a parameter (units included) for its stored value.
using DisplayFunction = void (*)(float stored, char* text, size_t size);

enum class ParameterKind : uint8_t {
  Continuous,  // any value 0..1, shown by `display`
  Switch,      // shown "on" for exactly 1.0, else "off"; 0..1 stored as sent
  Choice,      // 0..1 stored as sent; labels[i] shown below bounds[i], the last above
  StepIndex,   // stores trunc(v * step.scale), 0..floor(scale); labels[i] shown for
               // index i, the last for any higher index
};

// How a host value becomes a step index: trunc(v * scale) is stored and
// stored / divisor answered to the host.
struct StepIndexForm {
  float scale = 0.0f;
  float divisor = 1.0f;
};

struct ParameterDescription {
  const char* name;
  float defaultValue;                 // stored form
  DisplayFunction display = nullptr;  // continuous: required; others: the labels by default
  ParameterKind kind = ParameterKind::Continuous;
  StepIndexForm step{};  // step indexes
  // Declared for the host but without meaning: empty name and value text,
  // getParameter answers 0 and setParameter ignores it. Records and chunks
  // still carry its value.
  bool inert = false;
  std::span<const char* const> labels{};  // choices and step indexes (switches: "off", "on")
  std::span<const float> bounds{};        // choices: labels.size() - 1 rising thresholds
};

// "off", "on": the labels of every switch.
std::span<const char* const> switchLabels();

// The labels a parameter's values are shown with (empty for a continuous one).
std::span<const char* const> labelsOf(const ParameterDescription& parameter);

// The largest stored value (the smallest is 0).
float highestStored(const ParameterDescription& parameter);

// Host value to stored value and back (they differ only for step indexes).
float storedFromHost(const ParameterDescription& parameter, float hostValue);
float hostFromStored(const ParameterDescription& parameter, float stored);

// Which label a stored value shows (0 for a continuous parameter).
int labelIndex(const ParameterDescription& parameter, float stored);

// The host value that selects label `index` (a selector's position, a menu
// entry): i / (n - 1) for a choice, i for a switch, i / divisor for a step
// index.
float hostValueOfLabel(const ParameterDescription& parameter, int index);

// The value text for a stored value, at most size bytes with the terminator:
// `display` when given, else the label; empty for an inert parameter.
void writeDisplay(const ParameterDescription& parameter, float stored, char* text, size_t size);

}  // namespace vemo::effects
