// Reading a program file for `vemo-host render --program`: a VST program
// file whose program is one opaque chunk ('FPCh'), as instruments that keep
// their state in chunks save their programs. The chunk is handed to the
// plug-in unread, as a host restoring a project hands over its state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vemo::host {

// Largest program file read; larger ones are refused unread.
inline constexpr size_t kMaxProgramFileSize = size_t{64} << 20;

struct ProgramFile {
  std::vector<uint8_t> bytes;  // the whole file
  int32_t pluginId = 0;        // the unique ID of the plug-in that saved it
  std::string name;            // the program name in the header
  size_t chunkOffset = 0;
  size_t chunkSize = 0;

  std::span<const uint8_t> chunk() const {
    return std::span(bytes).subspan(chunkOffset, chunkSize);
  }
};

struct ProgramFileRead {
  ProgramFile file;
  // Why the file was refused, to follow "the program file X"; empty when
  // it was read.
  std::string error;

  bool ok() const noexcept { return error.empty(); }
};

// Reads and checks the file: 'CcnK' header, 'FPCh' kind, a chunk size that
// the file holds. Other kinds of VST file (a program of parameters, banks)
// are refused with what they are.
ProgramFileRead readProgramFile(const std::string& path);

}  // namespace vemo::host
