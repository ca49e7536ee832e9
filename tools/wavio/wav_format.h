// Numbers of the WAV format record shared by the reader and the writer.
#pragma once

#include <cstdint>

namespace wavio {

constexpr std::uint16_t kFormatPcm = 0x0001;
constexpr std::uint16_t kFormatIeeeFloat = 0x0003;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The sub-format GUID of an extensible format record is the plain format tag
// in its first two bytes, then these fourteen bytes.
constexpr std::uint8_t kExtensibleGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Sample rates a WAV file may declare; 0 and anything above are refused.
constexpr std::uint32_t kMaxSampleRate = 1'000'000;

}  // namespace wavio
