#pragma once

// Sound loaders over the asset pack. The real backend streams each sound from its file while it
// plays (libsndfile decodes as the mixer asks; its seeks in our Ogg Opus files land on the exact
// frame), so memory does not grow with the sounds heard: what a loaded sound keeps is its name,
// its length from the manifest and its file. The headless backend only needs lengths.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/audio.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::platform {

// Decodes a sound file whole to 16-bit PCM at kMixRate: mono stays mono, stereo stays stereo,
// wider files keep their first two channels; other rates are resampled linearly. False with
// `error` ("FILE: what is wrong") where the file cannot be read.
bool decode_sound_file(const std::filesystem::path& file, Pcm& out, std::string& error);

// Linear resampling of interleaved frames from `rate` to kMixRate.
std::vector<int16_t> resample_linear(const std::vector<int16_t>& samples, int channels, int rate);

// A sound file read as it plays, giving the same frames as decode_sound_file. `expected_frames`
// (at kMixRate; 0 for unknown) is the length the pack promises: a file whose frames run out
// more than a millisecond before that is damaged, and the stream says so when it ends.
// nullptr with `error` where the file cannot be opened or the seek fails.
std::unique_ptr<PcmStream> open_sound_stream(const std::filesystem::path& file, int64_t from_frame,
                                             int64_t expected_frames, std::string& error);

class StreamingSoundLoader : public SoundLoader {
 public:
  explicit StreamingSoundLoader(const AssetPack& pack) : pack_(pack) {}
  // Checks that the file opens as a sound (nothing is decoded); the length is the manifest's.
  SoundPtr load(std::string_view name, std::string& error) override;

 private:
  const AssetPack& pack_;
};

// Sounds with a length and no samples, the length read from the manifest (nothing is decoded).
class ManifestLengthSoundLoader : public SoundLoader {
 public:
  explicit ManifestLengthSoundLoader(const AssetPack& pack) : pack_(pack) {}
  SoundPtr load(std::string_view name, std::string& error) override;

 private:
  const AssetPack& pack_;
};

}  // namespace lumisa::platform
