// Random access to the bytes of a file being read, either in memory or on
// disk, with every read checked against the size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace wavio {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const noexcept = 0;
  // Fills `bytes` from `offset`; false (and nothing promised about `bytes`)
  // when the range is not wholly inside the source or reading fails.
  virtual bool read(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}
  std::uint64_t size() const noexcept override { return bytes_.size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

class FileByteSource final : public ByteSource {
 public:
  // Opens a regular file; check error() before use. The message names no
  // path: the caller does.
  explicit FileByteSource(const std::filesystem::path& path);
  const std::string& error() const noexcept { return error_; }
  std::uint64_t size() const noexcept override { return size_; }
  bool read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;

 private:
  std::ifstream stream_;
  std::uint64_t size_ = 0;
  std::string error_;
};

}  // namespace wavio
