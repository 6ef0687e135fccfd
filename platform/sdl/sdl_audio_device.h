#pragma once

// The sound card through SDL: 48 kHz, 16-bit, stereo, at most 512 frames a callback, mixed by our
// own Mixer on SDL's audio thread, which reads each sound's stream as it plays. Streams are opened
// (and seeked) on the main thread and released there too, so that the callback only decodes.
// Starting, stopping and reading positions take the device lock, so they never see half a mix.
// Completions cross to the main thread through a locked list that take_completions() empties.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/mixer.h"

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
  int64_t position_frames(ChannelId id) const override;
  std::vector<DeviceCompletion> take_completions() override;
  // Sleeps until `deadline` or until a sound has ended, whichever comes first, so that the main
  // loop hands a completion on (and starts the next verse) without waiting for its next frame.
  void wait_for_completion(std::chrono::steady_clock::time_point deadline);

  const SDL_AudioSpec& obtained() const { return obtained_; }
  const char* driver() const { return SDL_GetCurrentAudioDriver(); }

  // How much the callback costs, for the benchmark.
  struct CallbackStats {
    uint64_t callbacks = 0;
    uint64_t frames = 0;
    uint64_t nanoseconds = 0;
  };
  CallbackStats stats() const;

 private:
  SdlAudioDevice() = default;
  static void callback(void* self, Uint8* stream, int len);
  void mix(int16_t* out, int frames);
  // Main thread: releases the streams the mixer has finished with, outside the device lock.
  void release_finished();

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec obtained_{};
  Mixer mixer_;  // touched only under the device lock (the callback runs under it)
  std::mutex completions_mutex_;
  std::vector<DeviceCompletion> completions_;
  std::condition_variable completion_cv_;
  std::atomic<uint64_t> callbacks_{0}, frames_{0}, nanoseconds_{0};
};

}  // namespace lumisa::platform::sdl
