/*
 * Checks that decodeSampleFile chooses its reader from the path's ending and the file's bytes
 * together. Each row of kChoices pairs a path with a generated image and says whether it must be
 * accepted. Every accepted row must decode to the frames 300 and -300. imageOf turns a Content
 * value into bytes: the shared WAV and AIFF builders for the two sound kinds, plain text bytes for
 * Text, and an empty vector for Nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drum/files/sample_decoding.h"
#include "tests/drum/files/sample_images.h"

namespace vemo::drum {
namespace {

enum class Content { Wave, Aiff, Text, Nothing };

// Both sound images store the same two 16-bit values, little-endian in the WAV and big-endian in
// the AIFF as each format stores them, so whichever reader accepts must give identical frames.
std::vector<uint8_t> imageOf(Content content) {
  switch (content) {
    case Content::Wave: {
      test::WaveImage wave;
      wave.sound = test::integerBytes({300, -300}, 2, false);
      return wave.build();
    }
    case Content::Aiff: {
      test::AiffImage aiff;
      aiff.sound = test::integerBytes({300, -300}, 2, true);
      return aiff.build();
    }
    case Content::Text: {
      const std::string_view text = "not a sound file at all, just some words";
      return {text.begin(), text.end()};
    }
    case Content::Nothing:
      break;
  }
  return {};
}

struct Choice {
  std::string_view path;
  Content content;
  bool accepted;
};

// Both test images hold the frames 300 and -300.
const Choice kChoices[] = {
    {"/samples/kick.wav", Content::Wave, true},
    {"k.wav", Content::Wave, true},
    {"kick1", Content::Wave, true},  // no ending: the bytes decide
    {"/samples/kick.raw", Content::Wave, true},
    {".wav", Content::Wave, false},  // shorter than 5 characters
    {"", Content::Wave, false},
    {"/samples/kick.mp3", Content::Wave, false},  // refused by name, whatever it holds
    {"/samples/kick.aif", Content::Aiff, true},
    {"/samples/kick.aiff", Content::Aiff, true},
    {"/samples/kick.AIF", Content::Aiff, true},
    {"/samples/kick.AIFF", Content::Aiff, true},
    {"k.aif", Content::Aiff, true},
    {".aif", Content::Aiff, false},
    {"/samples/kick.aif", Content::Wave, false},  // an AIFF name is read as AIFF only
    {"/samples/kick.wav", Content::Aiff, false},  // no "WAVE" at byte 8
    {"/samples/kick.Aif", Content::Aiff, false},
    {"/samples/kick.wav", Content::Text, false},
    {"/samples/kick.wav", Content::Nothing, false},
    {"/samples/kick.aif", Content::Nothing, false},
};

TEST(SampleFileChoice, PathEndingAndContentPickTheReader) {
  for (const Choice& choice : kChoices) {
    // The trace prints the Content enumerator as its number (Wave 0 through Nothing 3). All rows
    // run inside one test, so this is what tells a failing row apart.
    SCOPED_TRACE(std::string(choice.path) + " content " +
                 std::to_string(static_cast<int>(choice.content)));
    DecodedSample sample;
    const bool accepted = decodeSampleFile(choice.path, imageOf(choice.content), sample);
    EXPECT_EQ(accepted, choice.accepted);
    if (accepted) {
      EXPECT_EQ(sample.frames, (std::vector<int16_t>{300, -300}));
    }
  }
}

}  // namespace
}  // namespace vemo::drum
