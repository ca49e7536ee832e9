// Program files (".fxp"): a program chunk (program_chunk.h) behind the
// 60-byte header of a VST program file of the chunk kind ('FPCh'):
//
//    0 "CcnK"   4 size of the rest (chunk + 52), big-endian   8 "FPCh"
//   12 format version 1   16 unique ID   20 plug-in version   24 programs 1
//   28 program name (28 bytes)   56 chunk size   60 the chunk
// (numbers big-endian).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::drum {

// The title of the message a refused program file shows.
inline constexpr const char* kMessageTitle = "VEMO";
// Largest program file read.
inline constexpr size_t kMaxProgramFileSize = size_t{256} << 20;

// The file: the header (name cut to 27 bytes) and the chunk.
std::vector<uint8_t> writeProgramFile(std::span<const uint8_t> chunk, int32_t uniqueId,
                                      std::string_view programName);

// The chunk inside a program file. Accepted: "CcnK" in either byte order,
// the big-endian word at 12 equal to 1 and the one at 8 "FPCh". A non-zero
// word at 4 places the chunk size at 56 and the chunk at 60; a zero word
// marks an older file with the size at 156 and the chunk at 160. Nothing
// when the header fails or the chunk runs past the file.
std::optional<std::span<const uint8_t>> programFileChunk(std::span<const uint8_t> file);
std::optional<std::span<const uint8_t>> programFileChunk(std::vector<uint8_t>&&) = delete;

// The message text for a refused file at path: "No Compatible File !\r\n"
// and the path.
std::string programFileRefusalText(std::string_view path);

}  // namespace vemo::drum
