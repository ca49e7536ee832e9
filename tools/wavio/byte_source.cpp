/*
 * Implements bounded reads over an in-memory span or an opened file. Both check the requested
 * range against the known size before touching data, so any range reaching past the end returns
 * false.
 */
#include "tools/wavio/byte_source.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace wavio {

bool MemoryByteSource::read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
  // Comparing against size minus offset avoids overflow in offset plus length; size 10, offset 8
  // and 3 bytes fails because 3 > 2.
  if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset) {
    return false;
  }
  if (!bytes.empty()) {
    std::memcpy(bytes.data(), bytes_.data() + offset, bytes.size());
  }
  return true;
}

FileByteSource::FileByteSource(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) {
    error_ = "cannot open: " + ec.message();
    return;
  }
  if (std::filesystem::is_directory(status)) {
    error_ = "cannot open: it is a folder";
    return;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error_ = "cannot open: not a regular file";
    return;
  }
  // Cleared so that an errno left over from earlier calls is not reported as this open's failure.
  errno = 0;
  stream_.open(path, std::ios::binary);
  if (!stream_) {
    error_ = "cannot open: " +
             (errno != 0 ? std::generic_category().message(errno) : std::string("unknown error"));
    return;
  }
  stream_.seekg(0, std::ios::end);
  const std::streamoff end = stream_.tellg();
  if (!stream_ || end < 0) {
    error_ = "cannot read: the size is unknown";
    return;
  }
  size_ = static_cast<std::uint64_t>(end);
}

bool FileByteSource::read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
  if (!error_.empty() || offset > size_ || bytes.size() > size_ - offset) {
    return false;
  }
  if (bytes.empty()) {
    return true;
  }
  // Clearing the flags lets a read succeed after an earlier one hit end of file and set the fail
  // bits.
  stream_.clear();
  stream_.seekg(static_cast<std::streamoff>(offset));
  stream_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return stream_.gcount() == static_cast<std::streamsize>(bytes.size());
}

}  // namespace wavio
