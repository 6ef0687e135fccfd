// Reading recordings and writing sounds as the app plays them: Ogg Opus, mono, 48 kHz. The app
// streams sounds while they play and seeks in them to the exact frame. Shared by the pack builder
// and the app's own import, so that a recording becomes the same bytes through either.
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumisa::recitation_import {

inline constexpr int kPackSampleRate = 48000;

// Opus quality as libsndfile's compression level (0 best .. 1 smallest).
// About 16 kbit/s for tone placeholders and 24 kbit/s for real voices.
inline constexpr double kPlaceholderCompression = 0.96;
inline constexpr double kRecordingCompression = 0.93;

// What is wrong with a recording itself (empty, not audio, unreadable, too long): the import
// names the file with this reason and goes on with the others. what() is the reason alone.
class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WrittenSound {
  long frames = 0;  // as decoded back from the file
  int ms = 0;       // the decoded length, what the index promises the app
};

// Decodes any recording libsndfile reads (mp3, ogg, opus, wav, flac, ...), mixes it to mono,
// resamples it to 48 kHz (libsoxr) and writes it to `out` as Ogg Opus, block by block, so that
// memory does not grow with the recording's length. Throws RecordingError when the recording is
// missing, not a regular file, empty, unreadable, not audio, damaged, silent of frames, or longer
// than `max_seconds` (nothing is left at `out`), and std::runtime_error when `out` cannot be
// written (a full disk, say).
WrittenSound convert_recording(const std::filesystem::path& in, const std::filesystem::path& out,
                               double max_seconds);

// Encodes mono 48 kHz samples to Ogg Opus through a temporary file, then
// decodes the result to check that Opus's pre-skip and end trimming gave back
// the length that was written (within 5 ms). The stream starts and ends on the
// quietest of its first and last few decoded samples (at most 22 frames
// fewer, so the same whole milliseconds). The stream's serial number comes
// from the file's name, so the same samples make the same bytes in every
// build. Throws std::runtime_error.
WrittenSound write_opus(std::span<const float> samples, const std::filesystem::path& file,
                        double compression);

// Decodes a sound (or any file) as mono floats; for checks and tests.
std::vector<float> read_mono(const std::filesystem::path& file, int* sample_rate);

}  // namespace lumisa::recitation_import
