// The audio device as the app opens it: the buffer size SDL gave, and what our mixer costs inside
// SDL's callback with 1, 4 and 16 voices playing, then with the pack's Ogg Opus files streamed as
// the app plays them. A callback of 512 frames at 48 kHz has 10.7 ms to fill its buffer. Then tap
// to first sample: from a start on a paused card, as the app's is between sounds, to the first
// frames of it mixed. Uses SDL_AUDIODRIVER (the dummy driver when unset; it runs the callback at
// the pace of a real card without one).
// Usage: sdl_audio_bench [PACK]

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/sound_decoder.h"
#include "platform/sdl/sdl_audio_device.h"
#include "platform/storage/asset_pack.h"

using namespace lumisa::platform;
using Clock = std::chrono::steady_clock;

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

// Plays `sounds` together for `seconds` and prints the callback's cost meanwhile.
void callback_cost(sdl::SdlAudioDevice& device, ChannelId& next, const char* what,
                   const std::vector<SoundPtr>& sounds, double seconds) {
  device.stop_all();
  for (size_t v = 0; v < sounds.size(); ++v)
    device.start(next++, sounds[v], static_cast<int64_t>(v) * 480);
  const auto before = device.stats();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const auto after = device.stats();
  const uint64_t calls = after.callbacks - before.callbacks;
  const double us = calls ? (after.nanoseconds - before.nanoseconds) / 1e3 / calls : 0;
  const double frames = calls ? double(after.frames - before.frames) / calls : 0;
  std::printf(
      "  %-22s %4llu callbacks, %.0f frames each, mixer %7.2f us a callback "
      "(%.3f%% of its time), %llu underruns (%llu frames)\n",
      what, static_cast<unsigned long long>(calls), frames, us,
      frames > 0 ? us / (frames * 1e6 / kMixRate) * 100 : 0,
      static_cast<unsigned long long>(after.underruns.buffers - before.underruns.buffers),
      static_cast<unsigned long long>(after.underruns.frames - before.underruns.frames));
  device.stop_all();
  (void)device.take_completions();
}

// From a start on the paused card to the first frames of it mixed, over `runs` starts.
void tap_to_first_sample(sdl::SdlAudioDevice& device, ChannelId& next, const char* what,
                         const SoundPtr& sound, int runs) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    device.stop_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the stop heard out
    (void)device.take_completions();
    device.pause_if_silent();
    const ChannelId id = next++;
    const auto t0 = Clock::now();
    device.start(id, sound, 0);
    while (device.position_frames(id) <= 0 && Clock::now() - t0 < std::chrono::seconds(2))
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  device.stop_all();
  std::sort(ms.begin(), ms.end());
  std::printf("  %-22s min %6.2f  median %6.2f  max %6.2f ms  (n=%zu)\n", what, ms.front(),
              ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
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
  std::printf("callback cost, PCM in memory:\n");
  for (int voices : {1, 4, 16}) {
    std::vector<SoundPtr> sounds;
    for (int v = 0; v < voices; ++v) sounds.push_back(v % 2 ? stereo : mono);
    callback_cost(*device, next, (std::to_string(voices) + " voices").c_str(), sounds, 2);
  }

  auto pack = AssetPack::open(argc > 1 ? argv[1] : LUMISA_BENCH_PACK, error);
  if (!pack) {
    std::fprintf(stderr, "sdl_audio_bench: %s\n", error.c_str());
    return 1;
  }
  StreamingSoundLoader loader(*pack);
  const SoundPtr verse = loader.load("_078001", error), track = loader.load("T_078_01", error);
  if (!verse || !track) {
    std::fprintf(stderr, "sdl_audio_bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("callback cost, the pack's Ogg Opus streamed:\n");
  callback_cost(*device, next, "a tafsir track", {track}, 3);
  callback_cost(*device, next, "a track and a verse", {track, verse}, 3);
  std::printf("tap to first sample (start on a paused card to its first frames mixed):\n");
  tap_to_first_sample(*device, next, "a tone in memory", mono, 30);
  tap_to_first_sample(*device, next, "a verse, Ogg Opus", verse, 30);
  return 0;
}
