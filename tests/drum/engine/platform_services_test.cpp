// The system services the drum machine adds to platform/os: reading a whole
// sample file, and the ALSA device lists offered to the companion host.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>

#include "platform/os/audio_device_lists.h"
#include "platform/os/file_reader.h"
#include "tests/support/temporary_folder.h"

namespace vemo::os {
namespace {

class ScratchFolder : public ::testing::Test {
 protected:
  void write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories(
        std::filesystem::path(folder + "/" + relative).parent_path());
    std::ofstream(folder + "/" + relative, std::ios::binary) << text;
  }
  support::TemporaryFolder scratch{"vemo-drum-os"};
  const std::string folder = scratch.path().string();
};

using FileReaderTest = ScratchFolder;
using DeviceListTest = ScratchFolder;

TEST_F(FileReaderTest, ReadsRegularFilesWholeAndRefusesEverythingElse) {
  const FileReader& reader = systemFileReader();
  write("kick.wav", std::string("RIFF\0\0\0\0WAVE", 12));
  const auto bytes = reader.readWholeFile(folder + "/kick.wav");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 12u);
  EXPECT_EQ((*bytes)[8], 'W');

  write("empty.wav", "");
  EXPECT_EQ(reader.readWholeFile(folder + "/empty.wav")->size(), 0u);
  EXPECT_FALSE(reader.readWholeFile(folder + "/kick.wav", 11));  // larger than allowed
  EXPECT_FALSE(reader.readWholeFile(folder + "/missing.wav"));
  EXPECT_FALSE(reader.readWholeFile(folder));  // a folder
  EXPECT_FALSE(reader.readWholeFile(""));
#if !defined(_WIN32)  // FIFOs and pseudo-files are POSIX's
  ASSERT_EQ(::mkfifo((folder + "/pipe.wav").c_str(), 0600), 0);
  EXPECT_FALSE(reader.readWholeFile(folder + "/pipe.wav"));  // refused without blocking
  EXPECT_FALSE(reader.identify(folder + "/pipe.wav"));
  EXPECT_FALSE(reader.identify(folder));

  // A pseudo-file reports size 0 and would produce data without end: it is
  // read for what its size says, nothing.
  const auto pagemap = reader.readWholeFile("/proc/self/pagemap", size_t{512} << 20);
  EXPECT_TRUE(!pagemap || pagemap->empty());
#endif

  // One file under two spellings of its path has one identity; another file,
  // or the same one changed, has another.
  write("snare.wav", "abc");
  const auto snare = reader.identify(folder + "/snare.wav");
  ASSERT_TRUE(snare);
  EXPECT_EQ(reader.identify(folder + "/./snare.wav"), snare);
  EXPECT_EQ(snare->size, 3u);
  EXPECT_NE(reader.identify(folder + "/kick.wav"), snare);
  write("snare.wav", "abcd");
  EXPECT_NE(reader.identify(folder + "/snare.wav"), snare);
}

#if !defined(_WIN32)  // the system's device lists come from ALSA's folders on Linux only
TEST(AlsaDeviceLists, ParseThePlaybackDevicesOfThePcmList) {
  const std::string pcm =
      "00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1\n"
      "00-01: ALC892 Digital : ALC892 Digital : playback 1\n"
      "00-02: ALC892 Alt Analog : ALC892 Alt Analog : capture 1\n"
      "01-03: HDMI 0 : HDMI 0 : playback 1\n"
      "garbage line\n"
      "x-y: a : b : playback 1\n";
  const std::vector<std::string> expected = {"ALC892 Analog (hw:0,0)", "ALC892 Digital (hw:0,1)",
                                             "HDMI 0 (hw:1,3)"};
  EXPECT_EQ(parseAlsaPlaybackDevices(pcm), expected);
  EXPECT_TRUE(parseAlsaPlaybackDevices("").empty());
}

TEST_F(DeviceListTest, ListsOutputsAndMidiInputsFromAnAlsaFolder) {
  write("pcm", "00-00: USB Audio : USB Audio : playback 1 : capture 1\n");
  write("card1/midi0",
        "Keystation 49\n\nOutput 0\n  Tx bytes     : 0\nInput 0\n  Rx bytes     : 0\n");
  write("card1/midi1", "Output Only Port\n\nOutput 0\n  Tx bytes     : 0\n");
  write("card0/midi0", "Drum Pads\n\nInput 0\n");
  const AudioDeviceLists lists = listAudioDevices(folder);
  EXPECT_EQ(lists.audioOutputs, std::vector<std::string>{"USB Audio (hw:0,0)"});
  const std::vector<std::string> midi = {"Drum Pads (hw:0,0)", "Keystation 49 (hw:1,0)"};
  EXPECT_EQ(lists.midiInputs, midi);

  const AudioDeviceLists none = listAudioDevices(folder + "/no-alsa-here");
  EXPECT_TRUE(none.audioOutputs.empty());
  EXPECT_TRUE(none.midiInputs.empty());
}
#endif

}  // namespace
}  // namespace vemo::os
