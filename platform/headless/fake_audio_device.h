#pragma once

// The headless audio device: nothing is heard; a sound "plays" on fake time for its real length.
// Its position follows the clock, and it completes once the clock has passed what was left of it.

#include <map>
#include <vector>

#include "platform/audio/audio.h"

namespace lumisa::platform {

// Fake time in milliseconds; only the headless backend moves it.
struct FakeClock {
  double now_ms = 0;
};

class FakeAudioDevice : public AudioDevice {
 public:
  explicit FakeAudioDevice(const FakeClock& clock) : clock_(clock) {}

  void start(ChannelId id, const SoundPtr& sound, int64_t from_frame) override;
  // The follow-on starts on the fake instant where `id` ends.
  bool set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) override;
  void stop(ChannelId id) override;
  void stop_all() override;
  void set_gain(double gain) override { gain_ = gain; }
  double gain() const { return gain_; }
  // -1 for a voice that is not playing (never started, stopped, or played out and reported).
  int64_t position_frames(ChannelId id) const override;
  std::vector<DeviceCompletion> take_completions() override;
  // Fake time has moved: voices that have played out now queue their completion, as a real
  // device's audio thread would, and a later stop does not take it back.
  void time_moved();

  size_t voices() const { return voices_.size(); }

 private:
  double gain_ = 1;
  struct Voice {
    int64_t from_frame = 0;
    int64_t total_frames = 0;
    double started_ms = 0;
    ChannelId next_id = 0;
    int64_t next_frames = 0;
  };
  int64_t frames_played(const Voice& voice) const;

  const FakeClock& clock_;
  std::map<ChannelId, Voice> voices_;
  std::vector<ChannelId> ended_;
};

}  // namespace lumisa::platform
