// The audio device as the app opens it: the buffer size SDL gave, and what our mixer costs inside
// SDL's callback with 1, 4 and 16 voices playing. A callback of 512 frames at 48 kHz has 10.7 ms
// to fill its buffer. Uses SDL_AUDIODRIVER (the dummy driver when unset; it runs the callback at
// the pace of a real card without one).

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/sdl/sdl_audio_device.h"

using namespace lumisa::platform;

namespace {

SoundPtr tone(int channels, double seconds) {
  auto pcm = std::make_shared<Pcm>();
  pcm->channels = channels;
  const auto frames = static_cast<size_t>(seconds * kMixRate);
  pcm->samples.resize(frames * channels);
  for (size_t i = 0; i < pcm->samples.size(); ++i)
    pcm->samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.01));
  return sound_from_pcm("tone", pcm);
}

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  auto device = sdl::SdlAudioDevice::open(error);
  if (!device) {
    std::fprintf(stderr, "sdl_audio_bench: %s\n", error.c_str());
    return 1;
  }
  const SDL_AudioSpec& got = device->obtained();
  std::printf(
      "sdl_audio_bench: driver %s, obtained %d Hz, %d channels, %d frames a buffer "
      "(%u bytes, %.2f ms)\n",
      device->driver(), got.freq, got.channels, got.samples, got.size,
      got.samples * 1000.0 / got.freq);
  const auto mono = tone(1, 30), stereo = tone(2, 30);
  ChannelId next = 1;
  for (int voices : {1, 4, 16}) {
    device->stop_all();
    for (int v = 0; v < voices; ++v) device->start(next++, v % 2 ? stereo : mono, v * 480);
    const auto before = device->stats();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto after = device->stats();
    const uint64_t calls = after.callbacks - before.callbacks;
    const double us = calls ? (after.nanoseconds - before.nanoseconds) / 1e3 / calls : 0;
    const double frames = calls ? double(after.frames - before.frames) / calls : 0;
    std::printf(
        "  %2d voices: %4llu callbacks, %.0f frames each, mixer %7.2f us a callback "
        "(%.3f%% of its time)\n",
        voices, static_cast<unsigned long long>(calls), frames, us,
        frames > 0 ? us / (frames * 1e6 / kMixRate) * 100 : 0);
  }
  return 0;
}
