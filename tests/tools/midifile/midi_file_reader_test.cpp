/*
 * Feeds readMidi byte images built with the smf helpers and checks the merged event list: tick,
 * seconds, track and raw message bytes for each event. The valid files cover running status,
 * skipped system-exclusive and meta events, format 1 merging through a tempo change, and tolerance
 * of extra header bytes, unknown chunks, a missing End of Track and trailing bytes. Each broken
 * file must fail with an error containing a given phrase and leave no events in the result. A last
 * test goes through readMidiFile on disk, including a missing path and a folder.
 */
#include "tools/midifile/midi_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/midifile/smf_bytes.h"

namespace {

using midifile::MidiEvent;
using midifile::MidiReadResult;
using midifile::readMidi;

// One event as the reader should report it; bytes holds only the message, without its delta time.
struct Expected {
  std::uint64_t tick;
  double seconds;
  std::uint16_t track;
  std::vector<std::uint8_t> bytes;
};

// The count is asserted first so the loop may index both lists. Only the first e.size bytes of
// e.bytes are compared, because the stored array can be longer than the message.
void expectEvents(const std::vector<MidiEvent>& events, const std::vector<Expected>& expected) {
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const MidiEvent& e = events[i];
    EXPECT_EQ(e.tick, expected[i].tick) << "event " << i;
    EXPECT_DOUBLE_EQ(e.seconds, expected[i].seconds) << "event " << i;
    EXPECT_EQ(e.track, expected[i].track) << "event " << i;
    EXPECT_EQ(std::vector<std::uint8_t>(e.bytes.begin(), e.bytes.begin() + e.size),
              expected[i].bytes)
        << "event " << i;
  }
}

// The expected list shows running status expanded to full messages (0x90, 62, 90), with status
// persisting across the sysex and meta events, and a running program change taking one data byte.
TEST(MidiFileReader, Format0KeepsEveryChannelMessageThroughRunningStatus) {
  smf::Track track;
  track.at(0, {0x90, 60, 100})
      .at(48, {62, 90})                       // running status
      .at(0, {0xF0, 0x03, 0x01, 0x02, 0xF7})  // system exclusive: read past
      .at(0, {0xFF, 0x01, 0x02, 'h', 'i'})    // text: read past
      .at(48, {64, 80})                       // the status still runs on
      .at(0, {0xC1, 5})
      .at(24, {6})  // running program change: one data byte
      .at(0, {0xB0, 7, 100})
      .at(0, {0xE0, 0, 64})
      .at(0, {0xD2, 50})
      .at(0, {0xA0, 60, 30})
      .at(96, {0x80, 60, 0})
      .end(24);
  const MidiReadResult result = readMidi(smf::file(0, 96, {track}));
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.file.format, 0);
  // At 96 ticks per quarter and 0.5 s per quarter, tick 48 is 0.25 s, 120 is 0.625 s and 216 is
  // 1.125 s.
  EXPECT_EQ(result.file.ticksPerQuarter, 96);
  // 120 BPM without tempo events: 96 ticks are half a second.
  expectEvents(result.file.events, {{0, 0.0, 0, {0x90, 60, 100}},
                                    {48, 0.25, 0, {0x90, 62, 90}},
                                    {96, 0.5, 0, {0x90, 64, 80}},
                                    {96, 0.5, 0, {0xC1, 5}},
                                    {120, 0.625, 0, {0xC1, 6}},
                                    {120, 0.625, 0, {0xB0, 7, 100}},
                                    {120, 0.625, 0, {0xE0, 0, 64}},
                                    {120, 0.625, 0, {0xD2, 50}},
                                    {120, 0.625, 0, {0xA0, 60, 30}},
                                    {216, 1.125, 0, {0x80, 60, 0}}});
  // The End of Track delta of 24 after tick 216 gives 240 ticks, which is 2.5 quarters or 1.25 s.
  EXPECT_EQ(result.file.endTick, 240u);
  EXPECT_DOUBLE_EQ(result.file.lengthSeconds, 1.25);
}

// The second tempo lands at tick 960, two quarters of 0.5 s, so at 1 s. The second track's note
// off at 480 + 0 + 520 = 1000 ticks is 1 s plus 40 ticks at 1 s per quarter. The first track's at
// 1440 is 2 s, and its end at 1920 is 3 s.
TEST(MidiFileReader, Format1MergesTracksInTimeThroughATempoChange) {
  smf::Track tempo;
  tempo.tempo(0, 500000).tempo(960, 1000000).end();  // 120 BPM, then 60 BPM from 1 s
  smf::Track first;
  first.at(480, {0x90, 60, 100}).at(960, {0x80, 60, 64}).end(480);
  smf::Track second;
  second.at(480, {0x91, 64, 90}).at(0, {0xC1, 1}).at(520, {0x81, 64, 0}).end();
  const MidiReadResult result = readMidi(smf::file(1, 480, {tempo, first, second}));
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.file.trackCount, 3);
  // Both tempo events are kept, including the one at tick 0.
  ASSERT_EQ(result.file.tempoChanges.size(), 2u);
  // At one tick the lower track comes first.
  expectEvents(result.file.events, {{480, 0.5, 1, {0x90, 60, 100}},
                                    {480, 0.5, 2, {0x91, 64, 90}},
                                    {480, 0.5, 2, {0xC1, 1}},
                                    {1000, 1.0 + 40.0 / 480.0, 2, {0x81, 64, 0}},
                                    {1440, 2.0, 1, {0x80, 60, 64}}});
  EXPECT_EQ(result.file.endTick, 1920u);
  EXPECT_DOUBLE_EQ(result.file.lengthSeconds, 3.0);
}

// The header is 8 bytes, with two unknown ones after format 1, one track and 96 ticks. The reader
// must skip them, the unknown chunk and the trailing junk, and end the track without an End of
// Track at its last event, 10 + 5 = 15.
TEST(MidiFileReader, ReadsPastWhatLaterVersionsAndSloppyWritersAdd) {
  smf::Bytes bytes;
  smf::Bytes headerBody;
  smf::append(headerBody, {0x00, 0x01, 0x00, 0x01, 0x00, 0x60, 0xAB, 0xCD});  // two extra bytes
  smf::appendChunk(bytes, "MThd", headerBody);
  smf::appendChunk(bytes, "XYZW", {1, 2, 3});  // an unknown chunk before the track
  smf::Track noEnd;
  noEnd.at(10, {0x90, 60, 1}).at(5, {0x80, 60, 0});  // no End of Track
  smf::appendChunk(bytes, "MTrk", noEnd.bytes);
  smf::append(bytes, {'j', 'u', 'n', 'k'});  // after the announced tracks
  const MidiReadResult result = readMidi(bytes);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.file.events.size(), 2u);
  EXPECT_EQ(result.file.endTick, 15u);
}

TEST(MidiFileReader, RefusesBrokenAndHostileFilesWithAReason) {
  // Wraps a track body in a format 0, one-track file at 96 ticks per quarter; its header and chunk
  // header take 22 bytes, so the body starts at byte 22.
  const auto withTrack = [](std::initializer_list<std::uint8_t> body) {
    smf::Bytes bytes = smf::header(0, 1, 96);
    smf::appendChunk(bytes, "MTrk", body);
    return bytes;
  };
  // cutHeader declares 6 bytes but only 2 follow, while shortHeader declares 4 where 6 are needed.
  smf::Bytes cutHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0};
  smf::Bytes shortHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1};
  smf::Bytes longChunk = smf::header(0, 1, 96);
  smf::append(longChunk, {'M', 'T', 'r', 'k', 0, 0, 0, 100, 0, 0x90, 60, 100, 0});
  // The 14-byte header is followed by three bytes of a chunk ID, so the error points at byte 14,
  // where the chunk header starts.
  smf::Bytes cutChunkHeader = smf::header(0, 1, 96);
  smf::append(cutChunkHeader, {'M', 'T', 'r'});
  smf::Bytes secondTrackBroken = smf::file(1, 96, {smf::Track().end(), smf::Track().at(0, {0xF4})});

  const struct {
    const char* name;
    smf::Bytes bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "no MThd header"},
      {"RIFF", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'R', 'M', 'I', 'D'}, "no MThd header"},
      {"header too short", shortHeader, "4 bytes long (6 needed)"},
      {"header cut", cutHeader, "header chunk is cut short"},
      {"format 2", smf::file(2, 96, {smf::Track().end()}), "format 2 files"},
      {"format 7", smf::header(7, 0, 96), "unknown format 7"},
      {"format 0, two tracks", smf::file(0, 96, {smf::Track().end(), smf::Track().end()}),
       "announces 2"},
      {"SMPTE division", smf::file(0, 0xE728, {smf::Track().end()}), "SMPTE time division"},
      {"no ticks", smf::file(0, 0, {smf::Track().end()}), "0 ticks per quarter"},
      {"missing track", smf::header(1, 2, 96), "announces 2 tracks, but the file holds 0"},
      {"chunk past end", longChunk, "declares 100 bytes, but only 5 follow"},
      {"chunk header cut", cutChunkHeader, "chunk header cut short (byte 14)"},
      {"long number", withTrack({0x81, 0x81, 0x81, 0x81, 0x00}),
       "longer than four bytes (byte 22)"},
      {"number cut", withTrack({0x81}), "inside a variable-length number"},
      {"nothing after delta", withTrack({0x00}), "ends after a delta time"},
      {"message cut", withTrack({0x00, 0x90, 60}), "inside a channel message"},
      {"status as data", withTrack({0x00, 0x90, 60, 0x90}),
       "0x90 where a data byte belongs (byte 25)"},
      {"data first", withTrack({0x00, 60, 100}), "without a status byte"},
      {"system common", withTrack({0x00, 0xF4}), "0xF4 has no place"},
      {"meta type cut", withTrack({0x00, 0xFF}), "inside a meta event"},
      {"meta past end", withTrack({0x00, 0xFF, 0x01, 0x10, 'a'}),
       "meta event of 16 bytes runs past"},
      {"sysex past end", withTrack({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F}),
       "system exclusive event of 268435455 bytes runs past"},
      {"tempo of two bytes", withTrack({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}),
       "tempo event of 2 bytes"},
      {"tempo of zero", withTrack({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}), "tempo of 0"},
      {"second track broken", secondTrackBroken, "track 1: status byte 0xF4"},
  };
  // Every case must fail, name the reason in the error and leave no events, even the second-track
  // case, whose first track parses.
  for (const auto& c : cases) {
    const MidiReadResult result = readMidi(c.bytes);
    EXPECT_FALSE(result.ok()) << c.name;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << c.name << ": " << result.error;
    EXPECT_TRUE(result.file.events.empty()) << c.name;
  }
}

// Writes a file into the test temp folder and reads it back. A missing path must report "cannot
// open", and the folder itself must give an error that mentions "folder".
TEST(MidiFileReader, ReadsFilesFromDiskAndExplainsWhatCannotBeOpened) {
  const std::string folder = testing::TempDir() + "midifile-reader/";
  std::filesystem::create_directories(folder);
  const smf::Bytes bytes = smf::file(0, 96, {smf::Track().at(96, {0x90, 60, 100}).end()});
  std::ofstream(folder + "song.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const MidiReadResult good = midifile::readMidiFile(folder + "song.mid");
  ASSERT_TRUE(good.ok()) << good.error;
  EXPECT_EQ(good.file.events.size(), 1u);

  EXPECT_NE(midifile::readMidiFile(folder + "missing.mid").error.find("cannot open"),
            std::string::npos);
  EXPECT_NE(midifile::readMidiFile(folder).error.find("folder"), std::string::npos);
}

}  // namespace
