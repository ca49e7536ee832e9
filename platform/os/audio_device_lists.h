// The audio output and MIDI input devices a stand-alone host may offer. On
// Linux they are the ALSA devices listed under /proc/asound; without ALSA the
// lists are empty. Names look like "HDA Intel PCH: ALC892 Analog (hw:0,0)".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemo::os {

struct AudioDeviceLists {
  std::vector<std::string> audioOutputs;
  std::vector<std::string> midiInputs;
};

// Reads the lists from an ALSA proc folder (the system's by default).
AudioDeviceLists listAudioDevices(const std::string& alsaProcFolder = "/proc/asound");

// The playback devices of the text of /proc/asound/pcm, whose lines read
// "CC-DD: id : name : playback N : capture N".
std::vector<std::string> parseAlsaPlaybackDevices(std::string_view pcmText);

// The name of a raw MIDI device from the text of /proc/asound/cardC/midiD
// when it has an input port ("Input" section), else empty.
std::string parseAlsaMidiInputName(std::string_view midiText, int card, int device);

}  // namespace vemo::os
