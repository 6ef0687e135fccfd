/*
 * Turns named pack sounds into Sound objects, either with decoded samples or with a length alone.
 * The decoding path looks in its cache first, then finds the file through the pack, decodes it by
 * blocks, resamples it to kMixRate and stores the result if it fits. A list in order of use and a
 * map of iterators into it form that cache, and the two must change together.
 */
#include "platform/sound_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace lumisa::platform {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

}  // namespace

std::vector<int16_t> resample_linear(const std::vector<int16_t>& samples, int channels, int rate) {
  // Bad channel counts and rates would divide by zero below, so the samples come back as they are.
  if (channels <= 0 || rate <= 0 || rate == kMixRate) return samples;
  const int64_t in_frames = static_cast<int64_t>(samples.size()) / channels;
  if (in_frames == 0) return {};
  // Rounded to the nearest frame. At half of kMixRate, 100 frames become 200 and step is 0.5:
  // output frame 3 reads position 1.5, midway between input frames 1 and 2.
  const int64_t out_frames = (in_frames * kMixRate + rate / 2) / rate;
  std::vector<int16_t> out(static_cast<size_t>(out_frames * channels));
  const double step = static_cast<double>(rate) / kMixRate;
  for (int64_t i = 0; i < out_frames; ++i) {
    const double src = i * step;
    const int64_t a = std::min<int64_t>(static_cast<int64_t>(src), in_frames - 1);
    // The last input frame has no successor and is blended with itself.
    const int64_t b = std::min<int64_t>(a + 1, in_frames - 1);
    const double t = src - static_cast<double>(a);
    for (int c = 0; c < channels; ++c) {
      const double va = samples[a * channels + c];
      const double vb = samples[b * channels + c];
      out[i * channels + c] = static_cast<int16_t>(std::lround(va + (vb - va) * t));
    }
  }
  return out;
}

bool decode_sound_file(const std::filesystem::path& file, Pcm& out, std::string& error) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> sf(sf_open(file.c_str(), SFM_READ, &info));
  if (!sf) {
    // With no handle, libsndfile reports the error of the failed open.
    error = file.string() + ": " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = file.string() + ": no audio channels";
    return false;
  }
  const int in_ch = info.channels;
  const int out_ch = in_ch == 1 ? 1 : 2;
  std::vector<int16_t> samples;
  if (info.frames > 0) samples.reserve(static_cast<size_t>(info.frames) * out_ch);
  // Read by blocks rather than trusting info.frames: some containers only estimate it.
  constexpr sf_count_t kBlock = 4096;
  std::vector<int16_t> block(static_cast<size_t>(kBlock * in_ch));
  for (;;) {
    const sf_count_t got = sf_readf_short(sf.get(), block.data(), kBlock);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      for (int c = 0; c < out_ch; ++c) samples.push_back(block[i * in_ch + c]);
    }
  }
  // A read returns 0 both at the end and on an error; only the handle's state tells them apart.
  // `out` is still untouched here.
  if (sf_error(sf.get()) != SF_ERR_NO_ERROR) {
    error = file.string() + ": " + sf_strerror(sf.get());
    return false;
  }
  out.channels = out_ch;
  out.samples = resample_linear(samples, out_ch, info.samplerate);
  return true;
}

SoundPtr DecodingSoundLoader::load(std::string_view name, std::string& error) {
  if (const auto it = index_.find(name); it != index_.end()) {
    // Splicing moves the node without invalidating the iterator held in index_.
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->sound;
  }
  const SoundInfo* info = pack_.sound(name);
  if (!info) {
    error = "no sound named " + std::string(name) + " in the asset pack";
    return nullptr;
  }
  auto pcm = std::make_shared<Pcm>();
  if (!decode_sound_file(info->file, *pcm, error)) return nullptr;
  auto sound = std::make_shared<Sound>();
  sound->name = std::string(name);
  sound->length_ms = pcm->length_ms();
  const size_t bytes = pcm->samples.size() * sizeof(int16_t);
  sound->pcm = std::move(pcm);
  // A sound larger than the whole cache is returned uncached and evicts nothing. Otherwise room is
  // made first: with a limit of 64 MiB and a new sound of 10 MiB, old ones go until at most 54 MiB
  // remain.
  if (bytes <= cache_limit_) {
    evict_to(cache_limit_ - bytes);
    lru_.push_front(Entry{sound->name, sound, bytes});
    index_.emplace(sound->name, lru_.begin());
    cached_bytes_ += bytes;
  }
  return sound;
}

void DecodingSoundLoader::evict_to(size_t limit) {
  while (cached_bytes_ > limit && !lru_.empty()) {
    cached_bytes_ -= lru_.back().bytes;
    // The key is read from the entry, so this comes before pop_back().
    index_.erase(lru_.back().name);
    lru_.pop_back();
  }
}

// Looks only at the manifest's entry, so a sound loads here even when its file is absent.
SoundPtr ManifestLengthSoundLoader::load(std::string_view name, std::string& error) {
  const SoundInfo* info = pack_.sound(name);
  if (!info) {
    error = "no sound named " + std::string(name) + " in the asset pack";
    return nullptr;
  }
  auto sound = std::make_shared<Sound>();
  sound->name = std::string(name);
  sound->length_ms = info->ms;
  return sound;
}

}  // namespace lumisa::platform
