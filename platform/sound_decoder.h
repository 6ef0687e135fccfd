#pragma once

// Sound loaders over the asset pack. The real backend decodes whole files to memory with
// libsndfile (exact positions, exact seeking) and keeps recently used sounds in a cache bounded by
// bytes, so that a long run through every surah does not hold every recitation at once. The
// headless backend only needs lengths, which the manifest already has.

#include <cstddef>
#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <string_view>

#include "platform/asset_pack.h"
#include "platform/audio.h"

namespace lumisa::platform {

// Decodes a sound file to 16-bit PCM at kMixRate: mono stays mono, stereo stays stereo, wider
// files keep their first two channels; other rates are resampled linearly. False with `error`
// ("FILE: what is wrong") where the file cannot be read.
bool decode_sound_file(const std::filesystem::path& file, Pcm& out, std::string& error);

// Linear resampling of interleaved frames from `rate` to kMixRate.
std::vector<int16_t> resample_linear(const std::vector<int16_t>& samples, int channels, int rate);

class DecodingSoundLoader : public SoundLoader {
 public:
  static constexpr size_t kDefaultCacheBytes = 64u * 1024 * 1024;

  explicit DecodingSoundLoader(const AssetPack& pack, size_t cache_bytes = kDefaultCacheBytes)
      : pack_(pack), cache_limit_(cache_bytes) {}
  SoundPtr load(std::string_view name, std::string& error) override;

  // Bytes of PCM the cache holds now (sounds still playing may hold more outside it).
  size_t cached_bytes() const { return cached_bytes_; }
  size_t cached_sounds() const { return lru_.size(); }
  bool cached(std::string_view name) const { return index_.find(name) != index_.end(); }

 private:
  struct Entry {
    std::string name;
    SoundPtr sound;
    size_t bytes;
  };
  void evict_to(size_t limit);

  const AssetPack& pack_;
  size_t cache_limit_;
  size_t cached_bytes_ = 0;
  std::list<Entry> lru_;  // most recently used first
  std::map<std::string, std::list<Entry>::iterator, std::less<>> index_;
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
