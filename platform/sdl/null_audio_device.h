#pragma once

// The audio device of a machine without one: nothing is heard, but every sound still takes its
// real length and then completes, so recitation moves on from verse to verse as it would.

#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include "platform/audio/audio.h"

namespace lumisa::platform::sdl {

class NullAudioDevice : public AudioDevice {
 public:
  // `now_ms` is the clock that sounds play on (a steady clock unless a test gives its own).
  explicit NullAudioDevice(std::function<double()> now_ms = {});

  void start(ChannelId id, const SoundPtr& sound, int64_t from_frame) override;
  bool set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) override;
  void stop(ChannelId id) override;
  void stop_all() override;
  void set_gain(double) override {}  // nothing is heard anyway
  int64_t position_frames(ChannelId id) const override;
  std::vector<DeviceCompletion> take_completions() override;
  // When the first of the sounds playing now ends, on the device's clock; nullopt when none plays.
  std::optional<double> next_end_ms() const;

 private:
  struct Voice {
    double started_ms = 0;
    int64_t from_frame = 0;
    int64_t total_frames = 0;
    ChannelId next_id = 0;  // the follow-on, started where this one ends
    int64_t next_frames = 0;
  };
  int64_t position(const Voice& v) const;
  static double end_ms(const Voice& v);

  std::function<double()> now_ms_;
  std::map<ChannelId, Voice> voices_;
};

}  // namespace lumisa::platform::sdl
