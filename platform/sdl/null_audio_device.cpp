/*
 * Plays sounds on a clock alone: a voice is a start time and a frame range, and its position is
 * worked out from the time elapsed whenever it is asked for. No thread or timer runs, so a sound
 * that has ended stays in the map until take_completions() collects it and starts its follow-on.
 */
#include "platform/sdl/null_audio_device.h"

#include <algorithm>
#include <cmath>

namespace lumisa::platform::sdl {

namespace {

// A null sound has 0 frames, so it completes at the next take_completions().
int64_t total_frames_of(const SoundPtr& sound) {
  return sound ? static_cast<int64_t>(std::llround(sound->length_ms * kMixRate / 1000.0)) : 0;
}

}  // namespace

NullAudioDevice::NullAudioDevice(std::function<double()> now_ms) : now_ms_(std::move(now_ms)) {
  if (!now_ms_) {
    const auto epoch = std::chrono::steady_clock::now();
    now_ms_ = [epoch] {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - epoch)
          .count();
    };
  }
}

// Starting on an id in use replaces its voice and follow-on, and the old sound gives no
// completion.
void NullAudioDevice::start(ChannelId id, const SoundPtr& sound, int64_t from_frame) {
  voices_[id] = Voice{now_ms_(), std::max<int64_t>(from_frame, 0), total_frames_of(sound)};
}

bool NullAudioDevice::set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) {
  const auto it = voices_.find(id);
  // A sound that has run out is refused even if its completion has not been taken yet.
  if (it == voices_.end() || position(it->second) >= it->second.total_frames) return false;
  it->second.next_id = next;
  it->second.next_frames = total_frames_of(sound);
  return true;
}

void NullAudioDevice::stop(ChannelId id) {
  voices_.erase(id);
}

void NullAudioDevice::stop_all() {
  voices_.clear();
}

double NullAudioDevice::end_ms(const Voice& v) {
  return v.started_ms + static_cast<double>(v.total_frames - v.from_frame) * 1000.0 / kMixRate;
}

std::optional<double> NullAudioDevice::next_end_ms() const {
  std::optional<double> first;
  for (const auto& [id, v] : voices_) {
    const double end = end_ms(v);
    if (!first || end < *first) first = end;
  }
  return first;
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

std::vector<DeviceCompletion> NullAudioDevice::take_completions() {
  std::vector<DeviceCompletion> done;
  // A follow-on may itself be over already, and one with a lower id lies behind the iterator,
  // hence another pass. With sounds of 100 and 50 ms polled at 180 ms, the second runs from 100 to
  // 150, and both complete in this call.
  for (bool again = true; again;) {
    again = false;
    for (auto it = voices_.begin(); it != voices_.end();) {
      if (position(it->second) < it->second.total_frames) {
        ++it;
        continue;
      }
      done.emplace_back(it->first);
      // Copied because erase destroys the voice, whose end time and follow-on are still needed.
      const Voice ended = it->second;
      it = voices_.erase(it);
      if (ended.next_id != 0) {
        // The follow-on starts where this one ended, not where the clock stands now.
        voices_[ended.next_id] = Voice{end_ms(ended), 0, ended.next_frames};
        again = true;
      }
    }
  }
  return done;
}

}  // namespace lumisa::platform::sdl
