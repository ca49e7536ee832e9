// The audio output and MIDI input devices a stand-alone host may offer. On
// Linux they are the ALSA devices listed under /proc/asound; without ALSA the
// lists are empty. Names look like "HDA Intel PCH: ALC892 Analog (hw:0,0)".
// On Windows they are the multimedia API's wave-out and MIDI-in devices.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemo::os {

struct AudioDeviceLists {
  std::vector<std::string> audioOutputs;
  std::vector<std::string> midiInputs;
};

// The system's lists.
AudioDeviceLists listAudioDevices();

#if !defined(_WIN32)
// Reads the lists from an ALSA proc folder.
AudioDeviceLists listAudioDevices(const std::string& alsaProcFolder);

// The playback devices of the text of /proc/asound/pcm, whose lines read
// "CC-DD: id : name : playback N : capture N".
std::vector<std::string> parseAlsaPlaybackDevices(std::string_view pcmText);

// The name of a raw MIDI device from the text of /proc/asound/cardC/midiD
// when it has an input port ("Input" section), else empty.
std::string parseAlsaMidiInputName(std::string_view midiText, int card, int device);
#endif

}  // namespace vemo::os
