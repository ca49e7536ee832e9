// Reading a program file into a drum machine (header check, then its state
// chunk). The drum machine reads ".fxp" program files itself
// (fxpProgramFileReader, VemoDrums::loadProgramFile); tests may give an
// instance another reader.
#pragma once

#include <string>

namespace vemo::drum {

class VemoDrums;

class ProgramFileReader {
 public:
  virtual ~ProgramFileReader() = default;
  // True when the file was read into drums.
  virtual bool readProgramFile(VemoDrums& drums, const std::string& path) = 0;
};

// The reader of ".fxp" program files, used when the services name none.
ProgramFileReader& fxpProgramFileReader();

}  // namespace vemo::drum
