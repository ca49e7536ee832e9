/*
 * Linear searches over the owned records: by exact path, by file identity, or by pointer, each
 * returning the first matching index or -1. append returns the new record's index, and bytes sums
 * the frame memory of every record.
 */
#include "drum/engine/drum_sample.h"

namespace vemo::drum {

int SampleList::find(std::string_view path) const {
  for (size_t i = 0; i < samples_.size(); ++i) {
    if (samples_[i]->path == path) return static_cast<int>(i);
  }
  return -1;
}

int SampleList::findFile(const os::FileIdentity& identity) const {
  for (size_t i = 0; i < samples_.size(); ++i) {
    // Records whose reader could not tell the file are skipped, so their default identity never
    // matches.
    if (samples_[i]->identified && samples_[i]->identity == identity) return static_cast<int>(i);
  }
  return -1;
}

int SampleList::indexOf(const DrumSample* sample) const {
  for (size_t i = 0; i < samples_.size(); ++i) {
    if (samples_[i].get() == sample) return static_cast<int>(i);
  }
  return -1;
}

int SampleList::append(std::unique_ptr<DrumSample> sample) {
  samples_.push_back(std::move(sample));
  return static_cast<int>(samples_.size()) - 1;
}

size_t SampleList::bytes() const {
  size_t total = 0;
  for (const auto& sample : samples_) total += sample->bytes();
  return total;
}

}  // namespace vemo::drum
