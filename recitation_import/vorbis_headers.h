// libsndfile (1.2.0) loses the Vorbis decoder's setup (5,784 bytes, and the codebooks read so far)
// whenever it gives up on an Ogg Vorbis file whose headers are cut short or broken: it frees them
// only for a file it went on to open. The import therefore reads a Vorbis file's three headers
// with libvorbisfile first, which cleans up after a failure, and hands libsndfile only files whose
// headers read whole.
#pragma once

#include <filesystem>

namespace lumisa::recitation_import {

enum class VorbisHeaders {
  kNotVorbis,  // not an Ogg stream, or one of another codec (Opus, FLAC)
  kWhole,      // Ogg Vorbis whose identification, comment and setup headers all read
  kBroken,     // Ogg Vorbis cut short or damaged before its audio
};

VorbisHeaders read_vorbis_headers(const std::filesystem::path& file);

}  // namespace lumisa::recitation_import
