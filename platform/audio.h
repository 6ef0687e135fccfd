#pragma once

// Sounds and channels. A Sound is a decoded asset with a length in milliseconds; playing it from a
// position gives a Channel. Stopping a channel, or all of them, guarantees it never reports
// completion, even when the device had already queued the completion: every play gets a fresh id,
// and completions are checked against the table of live ids on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumisa::platform {

inline constexpr int kMixRate = 48000;

// Decoded samples: mono or stereo, interleaved, at kMixRate.
struct Pcm {
  int channels = 1;
  std::vector<int16_t> samples;
  int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
  double length_ms() const { return frames() * 1000.0 / kMixRate; }
};

struct Sound {
  std::string name;
  double length_ms = 0;
  std::shared_ptr<const Pcm> pcm;  // null on the headless backend, which only needs the length
};
using SoundPtr = std::shared_ptr<const Sound>;

using ChannelId = uint64_t;

// What a backend's audio output does. Positions are in frames at kMixRate.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void start(ChannelId id, const SoundPtr& sound, int64_t from_frame) = 0;
  virtual void stop(ChannelId id) = 0;
  virtual void stop_all() = 0;
  virtual int64_t position_frames(ChannelId id) const = 0;
  // Ids whose sound played to its end since the last call (from any thread, drained here).
  virtual std::vector<ChannelId> take_completions() = 0;
};

// Loads sounds by asset name (decoding, caching). Returns nullptr where the asset is missing or
// cannot be decoded, with `error` set.
class SoundLoader {
 public:
  virtual ~SoundLoader() = default;
  virtual SoundPtr load(std::string_view name, std::string& error) = 0;
};

class Audio;

// A handle to one play. The default handle is the idle channel: no sound, position 0, never
// completes. Copies refer to the same play. A handle may outlive its play (and the Audio): once
// stopped or ended it keeps the position where that happened.
class Channel {
 public:
  Channel() = default;
  bool idle() const { return !state_; }
  ChannelId id() const;
  // Position in milliseconds: where the sound is now, or where it was stopped or ended.
  double position() const;
  // Playing: started and neither stopped nor completed yet.
  bool live() const;
  void stop() const;
  // Replaces the completion handler, run on the main thread when the sound plays to its end.
  void on_complete(std::function<void()> handler) const;
  const std::string& sound_name() const;

 private:
  friend class Audio;
  struct State;
  explicit Channel(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class Trace;

class Audio {
 public:
  Audio(AudioDevice& device, SoundLoader& loader, Trace& trace);
  // Stops what is still playing (no trace: the run is ending); handles keep their positions.
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // nullptr where the sound cannot be loaded (the error goes to `error`).
  SoundPtr sound(std::string_view name, std::string& error);
  // Starts `sound` from `from_ms`; from at or past the end completes at the next completion pass.
  // A null sound gives the idle channel.
  Channel play(const SoundPtr& sound, double from_ms);
  // The id-based calls act on live channels only; a stopped or ended channel is asked through
  // its Channel handle.
  void stop(ChannelId id);
  void stop_all();
  double position_ms(ChannelId id) const;
  void set_on_complete(ChannelId id, std::function<void()> handler);
  const std::string& sound_name(ChannelId id) const;
  // Main thread: hands the device's completions to their handlers, dropping stopped channels'.
  // `deliver` wraps each handler call (the stage's event delivery).
  void dispatch_completions(const std::function<void(const std::function<void()>&)>& deliver);
  size_t live_channels() const { return live_.size(); }

 private:
  friend class Channel;
  std::shared_ptr<Channel::State> find_live(ChannelId id) const;
  double live_position_ms(const Channel::State& state) const;
  void finish(Channel::State& state, double position_ms);

  AudioDevice& device_;
  SoundLoader& loader_;
  Trace& trace_;
  ChannelId next_id_ = 1;
  std::map<ChannelId, std::shared_ptr<Channel::State>> live_;
  std::vector<ChannelId> immediate_;  // plays that started at or past their end
  const std::string no_name_;
};

}  // namespace lumisa::platform
