/*
 * Turns each path of a load into a playable record, looking it up in the instance's list and then
 * in this load's new records, first by path and then by file identity, before reading anything.
 * Only a path that matches nothing is read and decoded, within the budget left, and its record
 * waits in fresh_ until publishInto moves it into the list.
 */
#include "drum/engine/sample_load.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "drum/files/sample_decoding.h"
#include "platform/os/file_reader.h"

namespace vemo::drum {
namespace {

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

const DrumSample* SampleLoad::findFresh(const std::string& path,
                                        const os::FileIdentity* identity) const {
  for (const auto& sample : fresh_) {
    // A path match is tried before an identity match, and identity is compared only for records
    // that got one (identified).
    if (sample->path == path) return sample.get();
    if (identity != nullptr && sample->identified && sample->identity == *identity)
      return sample.get();
  }
  return nullptr;
}

const DrumSample* SampleLoad::prepare(const std::string& path) {
  if (path.size() < 5 || endsWith(path, ".mp3")) return nullptr;
  // The same path: no file is touched.
  if (const DrumSample* known = list_.at(list_.find(path))) return known;
  if (const DrumSample* known = findFresh(path, nullptr)) return known;
  if (files_ == nullptr) return nullptr;

  // The same file under another spelling of its path.
  const std::optional<os::FileIdentity> identity = files_->identify(path);
  if (identity) {
    if (const DrumSample* known = list_.at(list_.findFile(*identity))) return known;
    if (const DrumSample* known = findFresh(path, &*identity)) return known;
    // Larger than what the load may still take: refused before reading.
    if (identity->size > kMaxSampleFileSize || identity->size > budget_ - bytes_) {
      return nullptr;
    }
  }

  // budget_ - bytes_ cannot wrap, since bytes_ only grows by records checked against it; e.g. a 1
  // GiB budget with 700 MiB taken gives min(512 MiB, 324 MiB) = 324 MiB.
  const size_t limit = std::min(kMaxSampleFileSize, budget_ - bytes_);
  ++filesRead_;
  std::optional<std::vector<uint8_t>> file = files_->readWholeFile(path, limit);
  if (!file) return nullptr;
  DecodedSample decoded;
  if (!decodeSampleFile(path, *file, decoded)) return nullptr;
  file.reset();
  auto sample = std::make_unique<DrumSample>();
  sample->data = std::move(decoded.frames);
  // Decoded frames can take more memory than the file, so the budget is checked again; a refused
  // record adds nothing to bytes_.
  if (sample->bytes() > budget_ - bytes_) return nullptr;
  sample->sampleRate = decoded.sampleRate;
  sample->path = path;
  sample->pending = false;
  if (identity) {
    sample->identified = true;
    sample->identity = *identity;
  }
  bytes_ += sample->bytes();
  fresh_.push_back(std::move(sample));
  return fresh_.back().get();
}

void SampleLoad::publishInto(SampleList& list) {
  for (auto& sample : fresh_) list.append(std::move(sample));
  fresh_.clear();
}

}  // namespace vemo::drum
