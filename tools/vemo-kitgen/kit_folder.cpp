/*
 * Writes each sound as a 16-bit mono WAV at the kit sample rate into a folder it creates first;
 * the first failure stops the loop and is returned as text.
 */
#include "tools/vemo-kitgen/kit_folder.h"

#include <system_error>

#include "tools/vemo-kitgen/sound_render.h"
#include "tools/wavio/wav_writer.h"

namespace kitgen {

KitFolderResult writeKitFolder(const std::filesystem::path& folder,
                               const std::vector<KitSound>& kit) {
  KitFolderResult result;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Success from create_directories alone does not prove a folder is there, so is_directory is
  // checked too; with no error code set, the message blames a file in the way.
  if (error || !std::filesystem::is_directory(folder, error)) {
    result.error = "cannot create the folder " + folder.string() +
                   (error ? ": " + error.message() : ": a file of that name is in the way");
    return result;
  }
  for (const KitSound& sound : kit) {
    const std::filesystem::path path = folder / sound.fileName;
    wavio::WavAudio audio;
    audio.sampleRate = static_cast<std::uint32_t>(kSampleRate);
    audio.channels.push_back(sound.samples);
    const wavio::WavWriteResult written =
        wavio::writeWavFile(path, audio, wavio::WavSampleFormat::Pcm16);
    if (!written.ok()) {
      result.error = "cannot write " + path.string() + ": " + written.error;
      return result;
    }
    result.written.push_back(path);
  }
  return result;
}

}  // namespace kitgen
