#pragma once

// Sounds and channels. A Sound is an asset with a length in milliseconds; playing it from a
// position gives a Channel. Stopping a channel, or all of them, guarantees it never reports
// completion, even when the device had already queued the completion: every play gets a fresh id,
// and completions are checked against the table of live ids on the main thread.
//
// Gapless follow-on: a channel can be told which sound comes after it. The device mixes that
// sound on from the very frame where the channel's sound ends, while the completion still reaches
// the app as usual; a play of that sound from its start, made while that completion is being
// handled, takes over the voice that is already running instead of starting it again. Any other
// outcome (the channel stopped first, another play, no play at all) silences it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

// The frames of one play, read in order from where it was opened. Made on the main thread, read
// by the device (on the audio thread for the real one).
class PcmStream {
 public:
  virtual ~PcmStream() = default;
  virtual int channels() const = 0;
  // Up to `frames` frames into `out` (channels() samples each); fewer means the sound ends there.
  virtual int64_t read(int16_t* out, int64_t frames) = 0;
  // Once the stream has ended: empty when it ended where the sound does, else what went wrong.
  virtual std::string damage() const { return {}; }
};

// Where a sound's frames come from: PCM in memory, or the pack's file streamed while it plays.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // A stream standing exactly at `from_frame`; nullptr with `error` where it cannot be opened.
  virtual std::unique_ptr<PcmStream> open(int64_t from_frame, std::string& error) const = 0;
};

struct Sound {
  std::string name;
  double length_ms = 0;                       // known before it plays (the manifest has it)
  std::shared_ptr<const SoundSource> source;  // null on the headless backend: only lengths count
};
using SoundPtr = std::shared_ptr<const Sound>;

// A sound that plays `pcm` from memory; its length is the PCM's.
SoundPtr sound_from_pcm(std::string name, std::shared_ptr<const Pcm> pcm);

using ChannelId = uint64_t;

// A channel's sound that played to its end (or its stream broke: `damage` says how).
struct DeviceCompletion {
  ChannelId id = 0;
  std::string damage;
  DeviceCompletion(ChannelId channel, std::string what = {})
      : id(channel), damage(std::move(what)) {}
};

// What a backend's audio output does. Positions are in frames at kMixRate.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void start(ChannelId id, const SoundPtr& sound, int64_t from_frame) = 0;
  // From the frame where `id`'s sound ends, `sound` plays from its start as the voice `next`
  // (position counted from that frame). A second call replaces the first; stopping `id` before
  // it ends drops it. False, with nothing queued, once `id` is no longer playing.
  virtual bool set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) = 0;
  virtual void stop(ChannelId id) = 0;
  virtual void stop_all() = 0;
  // The sound level of everything it plays, 0 (silent) to 1 (as recorded).
  virtual void set_gain(double gain) = 0;
  virtual int64_t position_frames(ChannelId id) const = 0;
  // Voices whose sound played to its end since the last call, a voice before its follow-on (from
  // any thread, drained here).
  virtual std::vector<DeviceCompletion> take_completions() = 0;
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
  // Names the sound that follows this one without a gap. `next` is asked once, after the event
  // being handled now is over (so it sees the state that event leaves), and gives the sound or
  // nullptr for none. Replaces an earlier request.
  void set_follow_on(std::function<SoundPtr()> next) const;
  const std::string& sound_name() const;

 private:
  friend class Audio;
  struct State;
  explicit Channel(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class Trace;
class DebugLog;

class Audio {
 public:
  // `log` gets one line for each sound whose stream broke while it played (none without it).
  Audio(AudioDevice& device, SoundLoader& loader, Trace& trace, DebugLog* log = nullptr);
  // Stops what is still playing (no trace: the run is ending); handles keep their positions.
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // nullptr where the sound cannot be loaded (the error goes to `error`).
  SoundPtr sound(std::string_view name, std::string& error);
  // Starts `sound` from `from_ms`; from at or past the end completes at the next completion pass.
  // A null sound gives the idle channel. While a completion is being handled, a play of the
  // sound that followed on from its start takes over that running voice (traced all the same).
  Channel play(const SoundPtr& sound, double from_ms);
  // The id-based calls act on live channels only; a stopped or ended channel is asked through
  // its Channel handle.
  void stop(ChannelId id);
  void stop_all();
  // The sound level of everything, 0 (silent: sounds still play and end on time) to 1.
  void set_gain(double gain) { device_.set_gain(gain); }
  double position_ms(ChannelId id) const;
  void set_on_complete(ChannelId id, std::function<void()> handler);
  const std::string& sound_name(ChannelId id) const;
  // Main thread: first asks the follow-on requests made since the last pass, then hands the
  // device's completions to their handlers, dropping stopped channels'. `deliver` wraps each
  // handler call (the stage's event delivery).
  void dispatch_completions(const std::function<void(const std::function<void()>&)>& deliver);
  size_t live_channels() const { return live_.size(); }
  // Whether the next completion pass has work before any sound ends (a play started at its end,
  // a follow-on to ask for), so that the loop must not sleep first.
  bool has_pending() const { return !immediate_.empty() || !follow_on_asks_.empty(); }

  // Interface sounds (a touch, a gift, the stars) on a voice of their own, traced as `effect
  // NAME` and never as a play. One never talks over the recitation: false, with nothing played,
  // while a channel is live or a follow-on is held, and any play() silences it at once. A new
  // effect cuts the one before. It never completes and never shows in the live channels.
  bool play_effect(const SoundPtr& sound);

 private:
  friend class Channel;
  // A follow-on that took over from a channel whose completion is being handled now.
  struct Held {
    ChannelId id = 0;
    SoundPtr sound;
  };
  std::shared_ptr<Channel::State> find_live(ChannelId id) const;
  double live_position_ms(const Channel::State& state) const;
  void finish(Channel::State& state, double position_ms);
  void silence(const Channel::State& state);
  void drop_held();
  void ask_follow_ons();
  void silence_effect();

  AudioDevice& device_;
  SoundLoader& loader_;
  Trace& trace_;
  DebugLog* log_;
  ChannelId next_id_ = 1;
  std::map<ChannelId, std::shared_ptr<Channel::State>> live_;
  std::vector<ChannelId> immediate_;  // plays that started at or past their end
  std::vector<std::weak_ptr<Channel::State>> follow_on_asks_;
  std::optional<Held> held_;
  ChannelId effect_id_ = 0;  // the effect voice the device may still be playing
  const std::string no_name_;
};

}  // namespace lumisa::platform
