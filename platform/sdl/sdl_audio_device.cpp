#include "platform/sdl/sdl_audio_device.h"

#include <algorithm>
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
  device->ended_ = SDL_CreateSemaphore(0);
  device->decode_due_ = SDL_CreateSemaphore(0);
  if (!device->ended_ || !device->decode_due_) {
    error = std::string("cannot make a semaphore: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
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
  device->decoder_ = SDL_CreateThread(&SdlAudioDevice::decoder_main, "LumisaDecoder", device.get());
  if (!device->decoder_) {
    error = std::string("cannot start the decoder thread: ") + SDL_GetError();
    return nullptr;  // the destructor closes the device
  }
  // Opened paused, and held so: its thread sleeps until the first sound.
  device->paused_ = false;
  device->pause_if_silent();
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  resume();  // closing waits for the audio thread, which must not be held
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // The audio thread is gone: nothing posts any more. The decoder finishes the block it may be
  // decoding and ends; what it still holds is released with the mixer.
  if (decoder_) {
    closing_.store(true);
    SDL_SemPost(decode_due_);
    SDL_WaitThread(decoder_, nullptr);
  }
  if (decode_due_) SDL_DestroySemaphore(decode_due_);
  if (ended_) SDL_DestroySemaphore(ended_);
}

int SdlAudioDevice::decoder_main(void* self) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  for (;;) {
    SDL_SemWait(device->decode_due_);
    while (SDL_SemTryWait(device->decode_due_) == 0) {
    }
    if (device->closing_.load()) return 0;
    device->mixer_.decode();
  }
}

void SdlAudioDevice::callback(void* self, Uint8* stream, int len) {
  static_cast<SdlAudioDevice*>(self)->mix(reinterpret_cast<int16_t*>(stream),
                                          len / static_cast<int>(2 * sizeof(int16_t)));
}

void SdlAudioDevice::mix(int16_t* out, int frames) {
  const auto begin = std::chrono::steady_clock::now();
  if (mixer_.mix(out, frames) > 0) SDL_SemPost(ended_);
  // A ring down to half: the decoder tops it up long before it runs dry.
  if (mixer_.wants_decoding()) SDL_SemPost(decode_due_);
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
    unopened_.emplace_back(id, error.empty() ? std::string() : "cannot be opened: " + error);
    return;
  }
  // Its first frames are decoded before the lock is taken, so the callback never waits on it.
  std::shared_ptr<VoiceFeed> feed = mixer_.prepare(std::move(stream));
  SDL_LockAudioDevice(device_);
  mixer_.start(id, std::move(feed), from_frame);
  SDL_UnlockAudioDevice(device_);
  resume();
  SDL_SemPost(decode_due_);
  release_finished();
}

// SDL 2's audio thread goes on writing silence to a paused device, waking for every buffer. So
// the main thread also holds the device lock while paused: the audio thread then sleeps on it
// before its next buffer (the card runs dry on silence, which is not heard), and wakes when the
// lock is let go, straight into the callback of the sound that resumed it. The lock is SDL's
// recursive one, so the main thread's own calls meanwhile go through.
void SdlAudioDevice::resume() {
  if (!paused_ || device_ == 0) return;
  SDL_PauseAudioDevice(device_, 0);
  SDL_UnlockAudioDevice(device_);
  paused_ = false;
}

void SdlAudioDevice::pause_if_silent() {
  if (paused_ || device_ == 0 || mixer_.voices_now() != 0) return;
  // Checked again under the lock: a voice that is still being heard out counts.
  SDL_LockAudioDevice(device_);
  if (mixer_.voices() == 0) {
    SDL_PauseAudioDevice(device_, 1);
    paused_ = true;  // the lock stays taken until resume()
    return;
  }
  SDL_UnlockAudioDevice(device_);
}

bool SdlAudioDevice::set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) {
  std::string error;
  std::unique_ptr<PcmStream> stream =
      sound && sound->source ? sound->source->open(0, error) : nullptr;
  // One that cannot be opened is left to its own play, which reports it.
  if (!stream) return false;
  std::shared_ptr<VoiceFeed> feed = mixer_.prepare(std::move(stream));
  SDL_LockAudioDevice(device_);
  const bool queued = mixer_.set_follow_on(id, next, std::move(feed));
  SDL_UnlockAudioDevice(device_);
  SDL_SemPost(decode_due_);
  release_finished();
  return queued;
}

// A stop lets the voice fade out over the next 5 ms mixed (a sound cut dead ticks), and a start
// made meanwhile plays beside it: the seek bar stops its track and opens it again at the new
// place, and the opening (a couple of milliseconds for a seek in Ogg Opus) must not leave a
// buffer of silence between the two.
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
  // The finished feeds are the main thread's alone (the audio thread hands its own back through
  // the queue): no lock.
  std::vector<std::shared_ptr<VoiceFeed>> done = mixer_.take_finished();
  done.clear();  // closes the files here (or on the decoder thread), not on the audio thread
}

int64_t SdlAudioDevice::position_frames(ChannelId id) const {
  SDL_LockAudioDevice(device_);
  const int64_t pos = mixer_.position(id);
  SDL_UnlockAudioDevice(device_);
  return pos;
}

void SdlAudioDevice::wait_for_completion(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return;
  SDL_SemWaitTimeout(ended_, static_cast<Uint32>(std::min<int64_t>(left.count(), INT32_MAX)));
  while (SDL_SemTryWait(ended_) == 0) {
  }
}

std::vector<DeviceCompletion> SdlAudioDevice::take_completions() {
  // The queue is the mixer's own, read without the lock; only the streams it gives back are
  // released here, away from the audio thread.
  std::vector<DeviceCompletion> out;
  out.swap(unopened_);
  for (DeviceCompletion& c : mixer_.take_completions()) out.push_back(std::move(c));
  release_finished();
  return out;
}

SdlAudioDevice::CallbackStats SdlAudioDevice::stats() const {
  return CallbackStats{callbacks_.load(std::memory_order_relaxed),
                       frames_.load(std::memory_order_relaxed),
                       nanoseconds_.load(std::memory_order_relaxed), mixer_.underruns()};
}

}  // namespace lumisa::platform::sdl
