/*
 * Builds and parses the instrument slot's block. wrapInstrumentState writes the magic, a 4-byte
 * little-endian path length, the path and the state bytes. unwrapInstrumentState reads them back
 * and rejects a block whose length goes past the limit or past the bytes present, or whose path
 * holds a NUL. instrumentBlockKind calls unwrap, so a block with the magic is Wrapped exactly when
 * unwrap succeeds.
 */
#include "drum/hosting/instrument_state.h"

#include <algorithm>
#include <cstring>

namespace vemo::drum {
namespace {

constexpr char kMagic[8] = {'V', 'E', 'M', 'O', 'I', 'n', 's', 't'};
// The magic plus the 4-byte length field: 12 bytes before the path.
constexpr size_t kHeaderSize = sizeof(kMagic) + 4;

bool hasMagic(std::span<const uint8_t> block) {
  return block.size() >= sizeof(kMagic) && std::memcmp(block.data(), kMagic, sizeof(kMagic)) == 0;
}

}  // namespace

std::vector<uint8_t> wrapInstrumentState(const std::string& storedPath,
                                         std::span<const uint8_t> state) {
  // A longer path is cut to the limit, so unwrap's length check accepts everything written here; a
  // 5000-byte path stores its first 4096 bytes.
  const size_t length = std::min(storedPath.size(), kMaxInstrumentPathLength);
  std::vector<uint8_t> block(kHeaderSize + length + state.size());
  std::memcpy(block.data(), kMagic, sizeof(kMagic));
  // Least significant byte first: a length of 300 gives the bytes 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i)
    block[sizeof(kMagic) + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
  std::memcpy(block.data() + kHeaderSize, storedPath.data(), length);
  if (!state.empty()) std::memcpy(block.data() + kHeaderSize + length, state.data(), state.size());
  return block;
}

InstrumentBlockKind instrumentBlockKind(std::span<const uint8_t> block) {
  if (!hasMagic(block)) return InstrumentBlockKind::Bare;
  // A block that starts with the magic but fails to parse is Damaged rather than Bare, so it is
  // never given to the instrument as raw state.
  return unwrapInstrumentState(block) ? InstrumentBlockKind::Wrapped : InstrumentBlockKind::Damaged;
}

std::optional<InstrumentBlock> unwrapInstrumentState(std::span<const uint8_t> block) {
  if (!hasMagic(block) || block.size() < kHeaderSize) return std::nullopt;
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= static_cast<uint32_t>(block[sizeof(kMagic) + static_cast<size_t>(i)]) << (8 * i);
  // Subtracting from block.size() avoids overflowing kHeaderSize + length; the check above
  // guarantees block.size() is at least kHeaderSize.
  if (length > kMaxInstrumentPathLength || length > block.size() - kHeaderSize) return std::nullopt;
  InstrumentBlock out;
  out.path.assign(reinterpret_cast<const char*>(block.data() + kHeaderSize), length);
  // A path holds no NUL; one that does is not a path this code wrote.
  if (out.path.find('\0') != std::string::npos) return std::nullopt;
  out.state.assign(block.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + length), block.end());
  return out;
}

}  // namespace vemo::drum
