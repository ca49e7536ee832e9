// Device lists on Windows: the multimedia API's wave-out and MIDI-in devices,
// in the system's order, names converted to UTF-8.
#include <windows.h>
// After windows.h:
#include <mmsystem.h>

#include "platform/os/audio_device_lists.h"
#include "platform/os/windows_text.h"

namespace vemo::os {
namespace {

template <size_t N>
std::string nameOf(const wchar_t (&name)[N]) {
  size_t length = 0;
  while (length < N && name[length] != L'\0') ++length;
  return windows::utf8FromWide(std::wstring_view(name, length)).value_or(std::string());
}

}  // namespace

AudioDeviceLists listAudioDevices() {
  AudioDeviceLists lists;
  const UINT outputs = ::waveOutGetNumDevs();
  for (UINT i = 0; i < outputs; ++i) {
    WAVEOUTCAPSW caps{};
    if (::waveOutGetDevCapsW(i, &caps, sizeof caps) == MMSYSERR_NOERROR) {
      std::string name = nameOf(caps.szPname);
      if (!name.empty()) lists.audioOutputs.push_back(std::move(name));
    }
  }
  const UINT inputs = ::midiInGetNumDevs();
  for (UINT i = 0; i < inputs; ++i) {
    MIDIINCAPSW caps{};
    if (::midiInGetDevCapsW(i, &caps, sizeof caps) == MMSYSERR_NOERROR) {
      std::string name = nameOf(caps.szPname);
      if (!name.empty()) lists.midiInputs.push_back(std::move(name));
    }
  }
  return lists;
}

}  // namespace vemo::os
