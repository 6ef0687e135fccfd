#pragma once

// The sound card through SDL: 48 kHz, 16-bit, stereo, at most 512 frames a callback, mixed by our
// own Mixer on SDL's audio thread. The callback only copies samples decoded ahead of it: a decoder
// thread of this device's own keeps every voice's ring topped up, woken by the callback after each
// buffer it mixes and by each start; streams are opened (and seeked, and their first frames
// decoded) on the main thread, and released there or on the decoder thread, never on the audio
// thread. So the callback allocates nothing, takes no lock of ours and decodes nothing. Starting,
// stopping and reading positions take the device lock, so they never see half a mix. Voices that
// ended come back through the mixer's fixed-size queue, and the callback posts a semaphore so
// that a sleeping main loop can wake (wait_for_end(), or the backend's own waker on end_signal()).
//
// While no voice plays the device is paused and its thread asleep (pause_if_silent(), called by
// the loop before it sleeps), and the next start resumes it: the callback then runs at once, no
// later than it would have mixed the sound had the device never paused. The decoder thread sleeps
// too while nothing is mixed.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

namespace lumisa::platform::sdl {

inline constexpr int kAudioFrames = 512;

class SdlAudioDevice : public AudioDevice {
 public:
  // Opens the default output (SDL's audio subsystem is started here and stopped again by the
  // destructor). nullptr with `error` set when there is no device to open.
  static std::unique_ptr<SdlAudioDevice> open(std::string& error);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  void start(ChannelId id, const SoundPtr& sound, int64_t from_frame) override;
  bool set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) override;
  void stop(ChannelId id) override;
  void stop_all() override;
  void set_gain(double gain) override { mixer_.set_gain(gain); }
  int64_t position_frames(ChannelId id) const override;
  std::vector<DeviceCompletion> take_completions() override;
  // Sleeps until `deadline` or until a sound has ended, whichever comes first, so that the main
  // loop hands a completion on (and starts the next verse) without waiting for its next frame.
  void wait_for_completion(std::chrono::steady_clock::time_point deadline);
  // Posted by the audio thread each time a voice ends; wait_for_completion() waits on it.
  SDL_sem* end_signal() const { return ended_; }
  // Pauses the device when no voice plays; the next start resumes it.
  void pause_if_silent();
  bool paused() const { return paused_; }

  const SDL_AudioSpec& obtained() const { return obtained_; }
  const char* driver() const { return SDL_GetCurrentAudioDriver(); }

  // How much the callback costs, for the benchmark.
  struct CallbackStats {
    uint64_t callbacks = 0;
    uint64_t frames = 0;
    uint64_t nanoseconds = 0;
    Mixer::Underruns underruns;
  };
  CallbackStats stats() const;

 private:
  SdlAudioDevice() = default;
  static void callback(void* self, Uint8* stream, int len);
  static int decoder_main(void* self);
  void mix(int16_t* out, int frames);
  // Main thread: releases the streams the mixer has finished with, outside the device lock.
  void release_finished();
  void resume();

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec obtained_{};
  Mixer mixer_;  // its voices touched only under the device lock (the callback runs under it)
  SDL_sem* ended_ = nullptr;
  SDL_sem* decode_due_ = nullptr;  // posted when a ring has room to fill
  SDL_Thread* decoder_ = nullptr;
  std::atomic<bool> closing_{false};
  bool paused_ = false;                     // main thread; while true it holds the device lock
  std::vector<DeviceCompletion> unopened_;  // main thread: starts whose stream did not open
  std::atomic<uint64_t> callbacks_{0}, frames_{0}, nanoseconds_{0};
};

}  // namespace lumisa::platform::sdl
