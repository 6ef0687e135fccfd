// Reading recordings and writing the pack's sounds: Ogg Opus, mono, 48 kHz.
// The app streams sounds while they play and seeks in them to the exact frame.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

namespace lumisa::pack {

// Opus quality as libsndfile's compression level (0 best .. 1 smallest).
// About 16 kbit/s for tone placeholders and 24 kbit/s for real voices.
inline constexpr double kPlaceholderCompression = 0.96;
inline constexpr double kRecordingCompression = 0.93;

// Decodes any format libsndfile reads (mp3, ogg, opus, wav, ...) to mono at
// 48 kHz. Throws SourceError naming the file when it cannot be decoded or
// holds no audio.
std::vector<float> decode_recording(const std::filesystem::path& file);

struct WrittenSound {
  long frames = 0;  // as decoded back from the file
  int ms = 0;       // the decoded length, what the manifest promises the app
};

// Encodes mono 48 kHz samples to Ogg Opus through a temporary file, then
// decodes the result to check that Opus's pre-skip and end trimming gave back
// the length that was written (within 5 ms). The stream's serial number comes
// from the file's name, so the same samples make the same bytes in every
// build. Throws std::runtime_error.
WrittenSound write_opus(std::span<const float> samples, const std::filesystem::path& file,
                        double compression);

// Decodes a pack sound (or any file) as mono floats; for checks and tests.
std::vector<float> read_mono(const std::filesystem::path& file, int* sample_rate);

}  // namespace lumisa::pack
