// Sample records taken out of the list under the edit lock. They are freed
// when this goes out of scope (after the lock is lowered), but only once no
// render that may have started before the swap is still reading them.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "drum/engine/drum_sample.h"
#include "drum/engine/edit_lock.h"

namespace vemo::drum {

class RetiredSamples {
 public:
  explicit RetiredSamples(EditLock& lock) : lock_(lock) {}
  ~RetiredSamples() {
    if (!samples_.empty()) lock_.waitUntilEarlierRenderLeft();
  }
  RetiredSamples(const RetiredSamples&) = delete;
  RetiredSamples& operator=(const RetiredSamples&) = delete;

  RetiredSamples& operator=(std::vector<std::unique_ptr<DrumSample>>&& samples) {
    for (auto& sample : samples) samples_.push_back(std::move(sample));
    return *this;
  }

 private:
  EditLock& lock_;
  std::vector<std::unique_ptr<DrumSample>> samples_;
};

}  // namespace vemo::drum
