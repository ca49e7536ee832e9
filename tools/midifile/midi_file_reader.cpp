/*
 * Parses a Standard MIDI File held in memory into a MidiFile and reports any failure as text.
 * readMidiFile loads the bytes from disk and passes them to readMidi, which applies the size cap
 * and calls readInto. readInto checks the MThd header, walks the chunks, and gives each MTrk chunk
 * to a TrackParser that appends channel messages and tempo changes to the shared MidiFile. After
 * the announced number of tracks, readInto sorts both lists by tick and builds a TempoMap to give
 * each event, and the file's end, a time in seconds. On any error readMidi discards the partly
 * filled file.
 */
#include <algorithm>
#include <cstdio>

#include "common/byte_reader.h"
#include "tools/midifile/midi_file.h"
#include "tools/wavio/byte_source.h"

namespace midifile {
namespace {

constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kSysEx = 0xF0;
constexpr std::uint8_t kSysExContinuation = 0xF7;

// Formats a byte as 0x and two upper-case hex digits, e.g. 240 gives "0xF0"; the 8-character
// buffer holds those four characters and the terminator.
std::string hexByte(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof(text), "0x%02X", value);
  return text;
}

// One track chunk. Offsets in messages are from the start of the file.
class TrackParser {
 public:
  // chunk is the track's data without its 8-byte chunk header, and chunkOffset is where that data
  // starts in the file, so offset() reports file positions; file receives the results and must
  // outlive the parser.
  TrackParser(std::span<const std::uint8_t> chunk, std::size_t chunkOffset, std::uint16_t track,
              MidiFile& file)
      : reader_(chunk), chunkOffset_(chunkOffset), track_(track), file_(file) {}

  // Appends the track's channel messages and tempo changes to the file;
  // returns an error text or empty.
  std::string parse() {
    // Delta times add up from 0 in each track, so every event's tick counts from the start of the
    // file.
    std::uint64_t tick = 0;
    // Zero means no channel status yet; meta and system exclusive events leave it unchanged, so a
    // data byte after them still runs on with the last channel status.
    std::uint8_t runningStatus = 0;
    while (reader_.remaining() > 0) {
      std::uint32_t delta = 0;
      // readVariableLength has already stored the message in error_.
      if (!readVariableLength(delta)) return error_;
      tick += delta;
      const std::size_t statusOffset = offset();
      const std::uint8_t first = reader_.readU8();
      // A delta time with no event after it is refused.
      if (!reader_.ok()) return fail("the track ends after a delta time", statusOffset);

      if (first == kMetaEvent) {
        const std::uint8_t type = reader_.readU8();
        if (!reader_.ok()) return fail("the track ends inside a meta event", statusOffset);
        std::span<const std::uint8_t> data;
        // The length and data are read for every meta type, so types other than End of Track and
        // tempo are skipped by their length.
        if (!readSizedData(data, "meta event")) return error_;
        if (type == kMetaEndOfTrack) {
          endTick_ = tick;
          return {};  // anything after End of Track is not part of the track
        }
        if (type == kMetaTempo && !addTempo(tick, data, statusOffset)) return error_;
        continue;
      }
      // Both forms carry a variable-length size, so the whole event is read past and its contents
      // dropped.
      if (first == kSysEx || first == kSysExContinuation) {
        std::span<const std::uint8_t> data;
        if (!readSizedData(data, "system exclusive event")) return error_;
        continue;
      }
      // Of the bytes above 0xEF only meta and the two system exclusive forms are handled above;
      // any other is refused.
      if (first > 0xEF) {
        return fail("status byte " + hexByte(first) + " has no place in a MIDI file", statusOffset);
      }

      // A channel message; without a status byte the last one runs on.
      MidiEvent event;
      event.tick = tick;
      event.track = track_;
      std::size_t dataCount = 0;
      // A status byte becomes the new running status; a data byte reuses the last status and is
      // itself the first data byte, so dataCount of 1 makes the loop below read one byte fewer.
      if ((first & 0x80) != 0) {
        runningStatus = first;
      } else {
        if (runningStatus == 0) {
          return fail("data byte " + hexByte(first) + " without a status byte", statusOffset);
        }
        event.bytes[1] = first;
        dataCount = 1;
      }
      event.bytes[0] = runningStatus;
      const std::uint8_t kind = runningStatus & 0xF0;
      // Program change (0xC_) and channel pressure (0xD_) take one data byte, every other kind
      // two. Example: running status 0x90 and data byte 0x3C give size 3 with bytes[1] = 0x3C, and
      // the loop reads only bytes[2].
      event.size = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
      for (std::size_t i = 1 + dataCount; i < event.size; ++i) {
        const std::size_t dataOffset = offset();
        const std::uint8_t data = reader_.readU8();
        if (!reader_.ok()) return fail("the track ends inside a channel message", statusOffset);
        // A status byte inside a message is refused rather than taken as the start of a new one.
        if ((data & 0x80) != 0) {
          return fail("byte " + hexByte(data) + " where a data byte belongs", dataOffset);
        }
        event.bytes[i] = data;
      }
      // Events are appended in file order; the stable sort in readInto keeps that order among
      // events at one tick.
      file_.events.push_back(event);
    }
    endTick_ = tick;  // no End of Track: the track ends with its chunk
    return {};
  }

  std::uint64_t endTick() const noexcept { return endTick_; }

 private:
  // File offset of the next unread byte: chunk start plus position within the chunk.
  std::size_t offset() const noexcept { return chunkOffset_ + reader_.position(); }

  // Stores the message and returns it, so parse can return fail(...) directly and the bool helpers
  // can fail and then let the caller return error_.
  std::string fail(const std::string& what, std::size_t at) {
    error_ = "track " + std::to_string(track_) + ": " + what + " (byte " + std::to_string(at) + ")";
    return error_;
  }

  // At most four bytes of seven bits each, most significant first.
  bool readVariableLength(std::uint32_t& value) {
    // start is taken before reading so errors point at the number's first byte. Example: 0x81 0x00
    // gives (1 << 7) | 0 = 128; 0xFF 0xFF 0xFF 0x7F gives 0x0FFFFFFF, the largest value, 28 bits.
    const std::size_t start = offset();
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t byte = reader_.readU8();
      if (!reader_.ok()) {
        fail("the track ends inside a variable-length number", start);
        return false;
      }
      value = (value << 7) | (byte & 0x7Fu);
      if ((byte & 0x80) == 0) return true;
    }
    // A fourth byte with its top bit set lands here, so no value exceeds 28 bits.
    fail("variable-length number longer than four bytes", start);
    return false;
  }

  // Reads a variable-length size and then that many bytes as a span; the size is checked against
  // what remains first, so a huge declared size fails with a message instead of a short read.
  bool readSizedData(std::span<const std::uint8_t>& data, const char* what) {
    std::uint32_t length = 0;
    const std::size_t lengthOffset = offset();
    if (!readVariableLength(length)) return false;
    if (length > reader_.remaining()) {
      fail(std::string(what) + " of " + std::to_string(length) +
               " bytes runs past the end of the track",
           lengthOffset);
      return false;
    }
    data = reader_.readBytes(length);
    return true;
  }

  // Tempo data is a 24-bit big-endian count of microseconds per quarter note, e.g. 0x07 0xA1 0x20
  // gives 500000, which is 120 BPM; zero is refused because TempoMap needs positive tempos.
  bool addTempo(std::uint64_t tick, std::span<const std::uint8_t> data, std::size_t at) {
    if (data.size() != 3) {
      fail("tempo event of " + std::to_string(data.size()) + " bytes (3 expected)", at);
      return false;
    }
    const std::uint32_t microseconds =
        (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
    if (microseconds == 0) {
      fail("tempo of 0 microseconds per quarter note", at);
      return false;
    }
    // Changes from all tracks share one list, which readInto sorts by tick.
    file_.tempoChanges.push_back({tick, static_cast<double>(microseconds)});
    return true;
  }

  vemo::ByteReader reader_;
  std::size_t chunkOffset_;
  std::uint16_t track_;
  MidiFile& file_;
  // Set by parse: the End of Track tick, or the tick after the last delta when the chunk ends
  // without one.
  std::uint64_t endTick_ = 0;
  std::string error_;
};

// Compares four bytes with the first four characters of id, leaving out its terminating NUL; the
// size check refuses a span shorter than four bytes.
bool hasId(std::span<const std::uint8_t> bytes, const char (&id)[5]) {
  return bytes.size() == 4 && std::equal(bytes.begin(), bytes.end(), id);
}

std::string readInto(std::span<const std::uint8_t> bytes, MidiFile& file) {
  vemo::ByteReader reader(bytes);
  if (!hasId(reader.readBytes(4), "MThd")) return "not a Standard MIDI File (no MThd header)";
  const std::uint32_t headerLength = reader.readU32BE();
  // reader.ok() is tested first so a file cut inside the length field reports being cut short
  // rather than a meaningless length.
  if (reader.ok() && headerLength < 6) {
    return "the header chunk is " + std::to_string(headerLength) + " bytes long (6 needed)";
  }
  // With the whole header chunk present, the three 16-bit reads and the skip below stay inside the
  // file.
  if (!reader.ok() || headerLength > reader.remaining()) return "the header chunk is cut short";
  file.format = reader.readU16BE();
  file.trackCount = reader.readU16BE();
  const std::uint16_t division = reader.readU16BE();
  reader.skip(headerLength - 6);  // later versions may add fields

  if (file.format == 2) return "format 2 files (independent sequences) are not supported";
  if (file.format > 2) return "unknown format " + std::to_string(file.format);
  if (file.format == 0 && file.trackCount != 1) {
    return "a format 0 file holds one track, but this one announces " +
           std::to_string(file.trackCount);
  }
  // The top bit of division selects SMPTE timing; only ticks per quarter note, 1 to 32767, is
  // accepted.
  if ((division & 0x8000) != 0) {
    return "SMPTE time division is not supported (only ticks per quarter note)";
  }
  if (division == 0) return "the header gives 0 ticks per quarter note";
  file.ticksPerQuarter = division;

  // Track chunks in order; chunks of other types are read past.
  std::uint16_t tracksRead = 0;
  // Reading stops after trackCount MTrk chunks, so bytes after the last announced track are never
  // examined.
  while (tracksRead < file.trackCount) {
    const std::size_t chunkStart = reader.position();
    if (reader.remaining() == 0) {
      return "the header announces " + std::to_string(file.trackCount) +
             " tracks, but the file holds " + std::to_string(tracksRead);
    }
    const std::span<const std::uint8_t> id = reader.readBytes(4);
    const std::uint32_t length = reader.readU32BE();
    // One check covers both the 4-byte id and the 32-bit length.
    if (!reader.ok()) return "chunk header cut short (byte " + std::to_string(chunkStart) + ")";
    if (length > reader.remaining()) {
      return "chunk at byte " + std::to_string(chunkStart) + " declares " + std::to_string(length) +
             " bytes, but only " + std::to_string(reader.remaining()) + " follow";
    }
    const std::size_t dataStart = reader.position();
    // The chunk is consumed before its id is checked, so a chunk of another type is skipped by its
    // length.
    const std::span<const std::uint8_t> data = reader.readBytes(length);
    if (!hasId(id, "MTrk")) continue;
    // tracksRead counts MTrk chunks only, so MidiEvent::track is the index among track chunks.
    TrackParser track(data, dataStart, tracksRead, file);
    if (std::string error = track.parse(); !error.empty()) return error;
    // endTick becomes the latest end over all tracks.
    file.endTick = std::max(file.endTick, track.endTick());
    ++tracksRead;
  }

  // Stable sorts keep events at one tick in the order they were appended: by track, then in file
  // order within a track, so, say, a note off and a note on of one key at one tick stay in that
  // order.
  const auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
  std::stable_sort(file.tempoChanges.begin(), file.tempoChanges.end(), byTick);
  std::stable_sort(file.events.begin(), file.events.end(), byTick);
  // Built only after sorting, because TempoMap requires changes in tick order.
  const TempoMap map = file.tempoMap();
  for (MidiEvent& event : file.events) event.seconds = map.secondsAt(event.tick);
  file.lengthSeconds = map.secondsAt(file.endTick);
  return {};
}

}  // namespace

MidiReadResult readMidi(std::span<const std::uint8_t> fileBytes) {
  MidiReadResult result;
  // The cap is checked before any parsing.
  if (fileBytes.size() > kMaxMidiFileBytes) {
    result.error = "too large for a MIDI file (" + std::to_string(fileBytes.size()) + " bytes)";
    return result;
  }
  result.error = readInto(fileBytes, result.file);
  // A failed read returns an empty MidiFile, not a half-filled one.
  if (!result.ok()) result.file = MidiFile{};
  return result;
}

MidiReadResult readMidiFile(const std::filesystem::path& path) {
  wavio::FileByteSource source(path);
  if (!source.error().empty()) return {{}, source.error()};
  if (source.size() > kMaxMidiFileBytes) {
    return {{}, "too large for a MIDI file (" + std::to_string(source.size()) + " bytes)"};
  }
  // The size is at most kMaxMidiFileBytes here, so it fits in size_t.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.size()));
  if (!source.read(0, bytes)) return {{}, "cannot read the file"};
  return readMidi(bytes);
}

}  // namespace midifile
