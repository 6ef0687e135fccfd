#include "platform/headless/fake_audio_device.h"

#include <algorithm>
#include <cmath>

namespace lumisa::platform {

namespace {

constexpr double kFramesPerMs = kMixRate / 1000.0;
// Fake time lands on the tick grid (n * 1000/30 ms), which is not exact in binary; a sound that
// ends on a tick must complete on that tick, not one later.
constexpr double kSlackFrames = 1e-6;

int64_t total_frames_of(const Sound& sound) {
  if (sound.pcm) return sound.pcm->frames();
  return std::llround(sound.length_ms * kFramesPerMs);
}

}  // namespace

void FakeAudioDevice::start(ChannelId id, const SoundPtr& sound, int64_t from_frame) {
  if (!sound) return;
  Voice voice;
  voice.total_frames = total_frames_of(*sound);
  voice.from_frame = std::clamp<int64_t>(from_frame, 0, voice.total_frames);
  voice.started_ms = clock_.now_ms;
  voices_[id] = voice;
}

void FakeAudioDevice::stop(ChannelId id) {
  voices_.erase(id);
}

void FakeAudioDevice::stop_all() {
  voices_.clear();
}

int64_t FakeAudioDevice::frames_played(const Voice& voice) const {
  const double elapsed = std::max(0.0, clock_.now_ms - voice.started_ms) * kFramesPerMs;
  const double at = static_cast<double>(voice.from_frame) + elapsed + kSlackFrames;
  return std::min<int64_t>(static_cast<int64_t>(std::floor(at)), voice.total_frames);
}

int64_t FakeAudioDevice::position_frames(ChannelId id) const {
  const auto it = voices_.find(id);
  return it == voices_.end() ? -1 : frames_played(it->second);
}

void FakeAudioDevice::time_moved() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (frames_played(it->second) >= it->second.total_frames) {
      ended_.push_back(it->first);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<ChannelId> FakeAudioDevice::take_completions() {
  time_moved();
  std::vector<ChannelId> done;
  done.swap(ended_);
  return done;
}

}  // namespace lumisa::platform
