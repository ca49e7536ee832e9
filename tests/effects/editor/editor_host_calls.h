// A host for editor tests that records what an editor tells it: beginEdit,
// automate (with the value) and endEdit, in order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vst/vst_abi.h"

namespace vemo::effects::editor {

struct HostCall {
  int32_t opcode;
  int32_t index;
  float value;
  friend bool operator==(const HostCall&, const HostCall&) = default;
};

inline std::vector<HostCall> gHostCalls;

inline intptr_t recordingHost(vst::AEffect*, int32_t opcode, int32_t index, intptr_t, void*,
                              float opt) {
  if (opcode == vst::audioMasterVersion) return 2400;
  if (opcode == vst::audioMasterAutomate || opcode == vst::audioMasterBeginEdit ||
      opcode == vst::audioMasterEndEdit) {
    gHostCalls.push_back({opcode, index, opcode == vst::audioMasterAutomate ? opt : 0.0f});
  }
  return 0;
}

}  // namespace vemo::effects::editor
