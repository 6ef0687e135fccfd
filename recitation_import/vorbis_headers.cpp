#include "recitation_import/vorbis_headers.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace lumisa::recitation_import {
namespace {

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libsndfile takes a file for Ogg by its first four bytes and for Vorbis by the first packet of
// the first whole page it finds; a damaged page may be skipped on the way, so the packet's mark
// is looked for anywhere near the start rather than at one place.
constexpr size_t kLookedAt = 64 * 1024;
constexpr std::string_view kVorbisMark{"\x01vorbis", 7};

}  // namespace

VorbisHeaders read_vorbis_headers(const std::filesystem::path& file) {
  std::unique_ptr<std::FILE, FileClose> f(std::fopen(file.c_str(), "rb"));
  if (!f) return VorbisHeaders::kNotVorbis;  // libsndfile cannot open it either
  std::vector<char> start(kLookedAt);
  start.resize(std::fread(start.data(), 1, start.size(), f.get()));
  const std::string_view head(start.data(), start.size());
  if (!head.starts_with("OggS") || head.find(kVorbisMark) == std::string_view::npos)
    return VorbisHeaders::kNotVorbis;
  std::rewind(f.get());
  OggVorbis_File vorbis;
  // ov_test reads the headers only; on failure it has freed what it made, and the file is ours.
  if (ov_test(f.get(), &vorbis, nullptr, 0) != 0) return VorbisHeaders::kBroken;
  f.release();  // ov_clear closes it
  ov_clear(&vorbis);
  return VorbisHeaders::kWhole;
}

}  // namespace lumisa::recitation_import
