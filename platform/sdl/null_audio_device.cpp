#include "platform/sdl/null_audio_device.h"

#include <algorithm>
#include <cmath>

namespace lumisa::platform::sdl {

NullAudioDevice::NullAudioDevice(std::function<double()> now_ms) : now_ms_(std::move(now_ms)) {
  if (!now_ms_) {
    const auto epoch = std::chrono::steady_clock::now();
    now_ms_ = [epoch] {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - epoch)
          .count();
    };
  }
}

void NullAudioDevice::start(ChannelId id, const SoundPtr& sound, int64_t from_frame) {
  int64_t total = 0;
  if (sound) {
    total = sound->pcm ? sound->pcm->frames()
                       : static_cast<int64_t>(std::llround(sound->length_ms * kMixRate / 1000.0));
  }
  voices_[id] = Voice{now_ms_(), std::max<int64_t>(from_frame, 0), total};
}

void NullAudioDevice::stop(ChannelId id) {
  voices_.erase(id);
}

void NullAudioDevice::stop_all() {
  voices_.clear();
}

int64_t NullAudioDevice::position(const Voice& v) const {
  const double elapsed = std::max(0.0, now_ms_() - v.started_ms);
  const auto played = static_cast<int64_t>(elapsed * kMixRate / 1000.0);
  return std::min(v.total_frames, v.from_frame + played);
}

int64_t NullAudioDevice::position_frames(ChannelId id) const {
  const auto it = voices_.find(id);
  return it == voices_.end() ? -1 : position(it->second);
}

std::vector<ChannelId> NullAudioDevice::take_completions() {
  std::vector<ChannelId> done;
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (position(it->second) >= it->second.total_frames) {
      done.push_back(it->first);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  return done;
}

}  // namespace lumisa::platform::sdl
