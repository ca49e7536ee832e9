// Reading a program file into a drum machine (header check, then its state
// chunk). Provided by the files subsystem; without one, a program load only
// selects the program and its file.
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

}  // namespace vemo::drum
