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

bool FakeAudioDevice::set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) {
  const auto it = voices_.find(id);
  if (!sound || it == voices_.end() || frames_played(it->second) >= it->second.total_frames)
    return false;
  it->second.next_id = next;
  it->second.next_frames = total_frames_of(*sound);
  return true;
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
  for (bool again = true; again;) {
    again = false;
    for (auto it = voices_.begin(); it != voices_.end();) {
      if (frames_played(it->second) < it->second.total_frames) {
        ++it;
        continue;
      }
      ended_.push_back(it->first);
      const Voice done = it->second;
      it = voices_.erase(it);
      if (done.next_id != 0) {
        // The follow-on starts on the fake instant this one ended, as the real mixer starts it
        // on the next frame; a short one may itself be over by now.
        Voice next;
        next.total_frames = done.next_frames;
        next.started_ms = done.started_ms +
                          static_cast<double>(done.total_frames - done.from_frame) / kFramesPerMs;
        voices_[done.next_id] = next;
        again = true;
      }
    }
  }
}

std::vector<DeviceCompletion> FakeAudioDevice::take_completions() {
  time_moved();
  std::vector<DeviceCompletion> done;
  for (ChannelId id : ended_) done.emplace_back(id);
  ended_.clear();
  return done;
}

}  // namespace lumisa::platform
