#include "platform/mixer.h"

#include <algorithm>
#include <limits>

namespace lumisa::platform {

void Mixer::start(ChannelId id, std::shared_ptr<const Pcm> pcm, int64_t from_frame) {
  const int64_t pos = std::max<int64_t>(from_frame, 0);
  for (auto& v : voices_) {
    if (v.id == id) {
      v.pcm = std::move(pcm);
      v.pos = pos;
      return;
    }
  }
  voices_.push_back(Voice{id, std::move(pcm), pos});
}

void Mixer::stop(ChannelId id) {
  std::erase_if(voices_, [&](const Voice& v) { return v.id == id; });
}

void Mixer::stop_all() {
  voices_.clear();
}

int64_t Mixer::position(ChannelId id) const {
  for (const auto& v : voices_) {
    if (v.id == id) return v.pos;
  }
  return -1;
}

std::vector<ChannelId> Mixer::mix(int16_t* out, int frames) {
  std::vector<ChannelId> ended;
  if (frames < 0) frames = 0;
  acc_.assign(static_cast<size_t>(frames) * 2, 0);
  int32_t* acc = acc_.data();
  for (auto& v : voices_) {
    const int64_t total = v.pcm ? v.pcm->frames() : 0;
    const int64_t n = std::clamp<int64_t>(total - v.pos, 0, frames);
    if (n > 0) {
      const int ch = v.pcm->channels;
      const int16_t* src = v.pcm->samples.data() + v.pos * ch;
      if (ch == 1) {
        for (int64_t i = 0; i < n; ++i) {
          acc[2 * i] += src[i];
          acc[2 * i + 1] += src[i];
        }
      } else {
        // Stereo (and, should one arrive, the first two channels of anything wider).
        for (int64_t i = 0; i < n; ++i) {
          acc[2 * i] += src[i * ch];
          acc[2 * i + 1] += src[i * ch + 1];
        }
      }
      v.pos += n;
    }
    if (v.pos >= total) ended.push_back(v.id);
  }
  if (!ended.empty()) {
    std::erase_if(voices_, [&](const Voice& v) {
      return std::find(ended.begin(), ended.end(), v.id) != ended.end();
    });
  }
  constexpr int32_t lo = std::numeric_limits<int16_t>::min();
  constexpr int32_t hi = std::numeric_limits<int16_t>::max();
  for (size_t i = 0, n = acc_.size(); i < n; ++i)
    out[i] = static_cast<int16_t>(std::clamp(acc[i], lo, hi));
  return ended;
}

}  // namespace lumisa::platform
