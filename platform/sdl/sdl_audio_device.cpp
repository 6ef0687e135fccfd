#include "platform/sdl/sdl_audio_device.h"

#include <chrono>

#include "platform/sdl/quiet_audio_library.h"

namespace lumisa::platform::sdl {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string& error) {
  quiet_audio_library();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("cannot start SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kAudioFrames;
  want.callback = &SdlAudioDevice::callback;
  want.userdata = device.get();
  // No changes allowed: where the card wants something else, SDL converts for us, and the mixer
  // always sees exactly this format.
  device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &device->obtained_, 0);
  if (device->device_ == 0) {
    error = std::string("cannot open an audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const SDL_AudioSpec& got = device->obtained_;
  if (got.freq != kMixRate || got.format != AUDIO_S16SYS || got.channels != 2 ||
      got.samples > kAudioFrames) {
    error = "the audio device gave " + std::to_string(got.freq) + " Hz, " +
            std::to_string(got.channels) + " channels, " + std::to_string(got.samples) +
            " frames a buffer";
    return nullptr;  // the destructor closes it
  }
  SDL_PauseAudioDevice(device->device_, 0);
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioDevice::callback(void* self, Uint8* stream, int len) {
  static_cast<SdlAudioDevice*>(self)->mix(reinterpret_cast<int16_t*>(stream),
                                          len / static_cast<int>(2 * sizeof(int16_t)));
}

void SdlAudioDevice::mix(int16_t* out, int frames) {
  const auto begin = std::chrono::steady_clock::now();
  std::vector<DeviceCompletion> ended = mixer_.mix(out, frames);
  if (!ended.empty()) {
    {
      std::lock_guard lock(completions_mutex_);
      completions_.insert(completions_.end(), ended.begin(), ended.end());
    }
    completion_cv_.notify_one();
  }
  const auto spent = std::chrono::steady_clock::now() - begin;
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  frames_.fetch_add(static_cast<uint64_t>(frames), std::memory_order_relaxed);
  nanoseconds_.fetch_add(
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count()),
      std::memory_order_relaxed);
}

void SdlAudioDevice::start(ChannelId id, const SoundPtr& sound, int64_t from_frame) {
  std::string error;
  std::unique_ptr<PcmStream> stream =
      sound && sound->source ? sound->source->open(from_frame, error) : nullptr;
  if (!stream) {
    // Nothing to play: it ends at once, as a sound with no samples would; a file that cannot be
    // opened says so.
    std::lock_guard lock(completions_mutex_);
    completions_.emplace_back(id, error.empty() ? std::string() : "cannot be opened: " + error);
    return;
  }
  SDL_LockAudioDevice(device_);
  mixer_.start(id, std::move(stream), from_frame);
  SDL_UnlockAudioDevice(device_);
  release_finished();
}

bool SdlAudioDevice::set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) {
  std::string error;
  std::unique_ptr<PcmStream> stream =
      sound && sound->source ? sound->source->open(0, error) : nullptr;
  // One that cannot be opened is left to its own play, which reports it.
  if (!stream) return false;
  SDL_LockAudioDevice(device_);
  const bool queued = mixer_.set_follow_on(id, next, std::move(stream));
  SDL_UnlockAudioDevice(device_);
  release_finished();
  return queued;
}

// A stop lets the voice finish the buffer being mixed next unless a start comes first: the seek
// bar stops its track and opens it again at the new place, and the opening (a couple of
// milliseconds for a seek in Ogg Opus) must not leave a buffer of silence between the two.
void SdlAudioDevice::stop(ChannelId id) {
  SDL_LockAudioDevice(device_);
  mixer_.stop_soon(id);
  SDL_UnlockAudioDevice(device_);
  release_finished();
}

void SdlAudioDevice::stop_all() {
  SDL_LockAudioDevice(device_);
  mixer_.stop_all_soon();
  SDL_UnlockAudioDevice(device_);
  release_finished();
}

void SdlAudioDevice::release_finished() {
  SDL_LockAudioDevice(device_);
  std::vector<std::unique_ptr<PcmStream>> done = mixer_.take_finished();
  SDL_UnlockAudioDevice(device_);
  done.clear();  // closes the files here, not on the audio thread
}

int64_t SdlAudioDevice::position_frames(ChannelId id) const {
  SDL_LockAudioDevice(device_);
  const int64_t pos = mixer_.position(id);
  SDL_UnlockAudioDevice(device_);
  return pos;
}

void SdlAudioDevice::wait_for_completion(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(completions_mutex_);
  completion_cv_.wait_until(lock, deadline, [this] { return !completions_.empty(); });
}

std::vector<DeviceCompletion> SdlAudioDevice::take_completions() {
  release_finished();
  std::vector<DeviceCompletion> out;
  std::lock_guard lock(completions_mutex_);
  out.swap(completions_);
  return out;
}

SdlAudioDevice::CallbackStats SdlAudioDevice::stats() const {
  return CallbackStats{callbacks_.load(std::memory_order_relaxed),
                       frames_.load(std::memory_order_relaxed),
                       nanoseconds_.load(std::memory_order_relaxed)};
}

}  // namespace lumisa::platform::sdl
