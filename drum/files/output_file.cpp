/*
 * Writes files through OutputFile. open creates a new file, at a fresh temporary name beside the
 * target or, when exclusive, at the target itself; write and writeAt fill it. commit flushes and
 * closes it and, when not exclusive, replaces the target. discard, which abandon and the
 * destructor call, closes and removes whatever is uncommitted. A failed write stays failed until
 * discard.
 */
#include "drum/files/output_file.h"

#include <atomic>
#include <random>

#include "platform/os/output_files.h"

namespace vemo::drum {
namespace {

// A name beside path that no other writer picks.
std::string temporaryNameFor(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed = [] {
    std::random_device device;
    return (uint64_t{device()} << 32) ^ device();
  }();
  // The per-process random seed and the call counter differ on each call, so two calls in one
  // process never yield the same name.
  const uint64_t unique = seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.part", static_cast<unsigned long long>(unique));
  return path + suffix;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path, bool exclusive) {
  discard();
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  path_ = path;
  exclusive_ = exclusive;
  // An exclusive file is created at its path at once (so nobody else can
  // create it meanwhile) and removed again on failure; any other file is
  // written beside its path. "x": created new, no existing file or link
  // followed.
  temporary_ = exclusive ? path : temporaryNameFor(path);
  file_ = os::createNewFile(temporary_);
  // Cleared on failure so that discard never removes a file someone else holds at the path, above
  // all an exclusive target.
  if (file_ == nullptr) temporary_.clear();
  size_ = 0;
  failed_ = file_ == nullptr;
  return !failed_;
}

bool OutputFile::write(std::span<const uint8_t> bytes) {
  if (failed_ || file_ == nullptr) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    return false;
  }
  size_ += bytes.size();
  return true;
}

bool OutputFile::writeAt(uint64_t offset, std::span<const uint8_t> bytes) {
  // Only bytes already written can be overwritten; afterwards the stream goes back to the end so
  // the next write appends.
  if (failed_ || file_ == nullptr || offset + bytes.size() > size_) return false;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
      std::fseek(file_, 0, SEEK_END) != 0) {
    failed_ = true;
    return false;
  }
  return true;
}

bool OutputFile::commit() {
  if (failed_ || file_ == nullptr) {
    discard();
    return false;
  }
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  // An exclusive file already sits at its path and is not moved; on any failure it is removed like
  // a temporary.
  if (!flushed || !closed || (!exclusive_ && !os::replaceFile(temporary_, path_))) {
    os::removeFile(temporary_);
    temporary_.clear();
    return false;
  }
  // Cleared so the destructor's discard leaves the committed file alone.
  temporary_.clear();
  return true;
}

void OutputFile::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    os::removeFile(temporary_);
    temporary_.clear();
  }
  failed_ = false;
  size_ = 0;
}

bool writeWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  OutputFile file;
  return file.open(path) && file.write(bytes) && file.commit();
}

bool writeNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  OutputFile file;
  return file.open(path, true) && file.write(bytes) && file.commit();
}

}  // namespace vemo::drum
