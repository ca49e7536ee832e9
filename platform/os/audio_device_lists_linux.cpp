// ALSA device discovery through its proc files: no library dependency, and
// nothing at all where ALSA is absent.
#include <dirent.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/os/audio_device_lists.h"

namespace vemo::os {
namespace {

// 64 KiB cap: a longer proc file is read only up to this size, so later lines are lost.
constexpr size_t kMaxProcFileSize = 1 << 16;

std::string readSmallTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::string text(kMaxProcFileSize, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount is how much was actually read, so the text shrinks to the file's real length; a missing
  // file gives an empty string.
  text.resize(static_cast<size_t>(file.gcount()));
  return text;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A trailing carriage return is dropped too, which handles CRLF line ends.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Keeps empty parts: "a::b" split on ':' gives "a", "" and "b", and text without the separator
// comes back as one part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool parseNumber(std::string_view text, int& value) {
  text = trimmed(text);
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // The whole trimmed text must be the number; from_chars accepts a leading minus, so negatives
  // are rejected separately.
  return !text.empty() && result.ec == std::errc() && result.ptr == end && value >= 0;
}

std::string deviceName(std::string_view name, int card, int device) {
  return std::string(name) + " (hw:" + std::to_string(card) + "," + std::to_string(device) + ")";
}

}  // namespace

std::vector<std::string> parseAlsaPlaybackDevices(std::string_view pcmText) {
  std::vector<std::string> names;
  for (std::string_view line : split(pcmText, '\n')) {
    const std::vector<std::string_view> fields = split(line, ':');
    if (fields.size() < 4) continue;
    const std::vector<std::string_view> numbers = split(fields[0], '-');
    int card = 0;
    int device = 0;
    // For "00-01: id : name : playback 1 : capture 1", the prefix "00-01" gives card 0 and device
    // 1; any other shape of prefix skips the line.
    if (numbers.size() != 2 || !parseNumber(numbers[0], card) || !parseNumber(numbers[1], device)) {
      continue;
    }
    // Any field from the fourth on may be the playback one; a capture-only device has none and is
    // left out.
    const bool playback = std::any_of(fields.begin() + 3, fields.end(), [](std::string_view field) {
      return trimmed(field).starts_with("playback");
    });
    const std::string_view name = trimmed(fields[2]);
    if (playback && !name.empty()) names.push_back(deviceName(name, card, device));
  }
  return names;
}

std::string parseAlsaMidiInputName(std::string_view midiText, int card, int device) {
  const std::vector<std::string_view> lines = split(midiText, '\n');
  // The first line of a midi file holds the device name; a device without an "Input" line anywhere
  // is not listed.
  const std::string_view name = lines.empty() ? std::string_view() : trimmed(lines[0]);
  const bool hasInput = std::any_of(lines.begin(), lines.end(), [](std::string_view line) {
    return trimmed(line).starts_with("Input");
  });
  return hasInput && !name.empty() ? deviceName(name, card, device) : std::string();
}

AudioDeviceLists listAudioDevices() { return listAudioDevices("/proc/asound"); }

AudioDeviceLists listAudioDevices(const std::string& alsaProcFolder) {
  AudioDeviceLists lists;
  lists.audioOutputs = parseAlsaPlaybackDevices(readSmallTextFile(alsaProcFolder + "/pcm"));

  // Raw MIDI devices: cardC/midiD files.
  struct Found {
    int card;
    int device;
    std::string name;
  };
  std::vector<Found> found;
  // A missing or unreadable folder simply leaves the MIDI list empty.
  if (DIR* root = ::opendir(alsaProcFolder.c_str())) {
    while (const dirent* cardEntry = ::readdir(root)) {
      const std::string_view cardName = cardEntry->d_name;
      int card = 0;
      // Entries such as "cards" fail here because "s" does not parse as a number.
      if (!cardName.starts_with("card") || !parseNumber(cardName.substr(4), card)) continue;
      const std::string cardFolder = alsaProcFolder + "/" + std::string(cardName);
      DIR* cardDir = ::opendir(cardFolder.c_str());
      if (cardDir == nullptr) continue;
      while (const dirent* entry = ::readdir(cardDir)) {
        const std::string_view fileName = entry->d_name;
        int device = 0;
        if (!fileName.starts_with("midi") || !parseNumber(fileName.substr(4), device)) continue;
        std::string name = parseAlsaMidiInputName(
            readSmallTextFile(cardFolder + "/" + std::string(fileName)), card, device);
        if (!name.empty()) found.push_back({card, device, std::move(name)});
      }
      ::closedir(cardDir);
    }
    ::closedir(root);
  }
  // readdir gives no order, so the devices are sorted by card and then by device to keep the list
  // stable.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.card != b.card ? a.card < b.card : a.device < b.device;
  });
  for (Found& entry : found) lists.midiInputs.push_back(std::move(entry.name));
  return lists;
}

}  // namespace vemo::os
