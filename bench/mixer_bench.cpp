// The mixer's cost per audio callback: SDL asks for 512 frames at 48 kHz (10.7 ms of sound), so
// the figure to watch is how small a part of that budget the mix takes. First with PCM in memory,
// then with the pack's own Ogg Opus files streamed, as the app plays them: the decoding happens
// ahead of the callback, on the decoder's side (timed apart here, on this one thread), and the
// callback only copies; the slowest callback is the one that counts. Last, start to first
// sample: opening a sound, decoding its first frames and mixing the first buffer of it.
// Usage: mixer_bench [PACK]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_decoder.h"
#include "platform/storage/asset_pack.h"

using lumisa::platform::kMixRate;
using lumisa::platform::Mixer;
using lumisa::platform::Pcm;
using lumisa::platform::SoundPtr;

namespace {

SoundPtr tone(int channels, int seconds, double hz) {
  auto pcm = std::make_shared<Pcm>();
  pcm->channels = channels;
  const int frames = seconds * kMixRate;
  pcm->samples.resize(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm->samples[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / kMixRate));
  return lumisa::platform::sound_from_pcm("tone", pcm);
}

std::unique_ptr<lumisa::platform::PcmStream> open(const SoundPtr& sound, int64_t from) {
  std::string error;
  return sound->source->open(from, error);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kFrames = 512;
  constexpr int kCallbacks = 20000;
  const double budget_ns = kFrames * 1e9 / kMixRate;
  const auto mono = tone(1, 60, 440);
  const auto stereo = tone(2, 60, 330);
  std::vector<int16_t> out(2 * kFrames);
  long checksum = 0;

  std::printf("mixer: %d-frame callbacks at %d Hz (budget %.0f ns each)\n", kFrames, kMixRate,
              budget_ns);
  for (int voices : {1, 2, 8, 32}) {
    Mixer mixer;
    for (int v = 0; v < voices; ++v)
      mixer.start(static_cast<uint64_t>(v + 1), open(v % 2 ? stereo : mono, v * 1000), v * 1000);
    for (int i = 0; i < 100; ++i) {  // warm up
      mixer.decode();
      mixer.mix(out.data(), kFrames);
    }
    mixer.take_completions();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCallbacks; ++i) {
      if (mixer.voices() < static_cast<size_t>(voices)) {
        for (int v = 0; v < voices; ++v)
          mixer.start(static_cast<uint64_t>(v + 1), open(mono, 0), 0);
      }
      mixer.decode();
      mixer.mix(out.data(), kFrames);
      mixer.take_completions();
      mixer.take_finished();
      checksum += out[static_cast<size_t>(i) % out.size()];
    }
    const auto t1 = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / kCallbacks;
    std::printf("  %2d voice%s  %8.0f ns per callback and its decoding  %6.3f%% of the budget\n",
                voices, voices == 1 ? " " : "s", ns, 100.0 * ns / budget_ns);
  }

  // The fades' cost: the mix alone (decoding and opening left out), with no cut, and with a cut
  // in every callback, the worst case: voice 1 seeks each time, so that one fade-out and one
  // fade-in run in every buffer beside the other voices.
  std::printf("fades (the mix alone):\n");
  for (int voices : {1, 8}) {
    for (const bool cuts : {false, true}) {
      Mixer mixer;
      for (int v = 0; v < voices; ++v)
        mixer.start(static_cast<uint64_t>(v + 1), open(mono, v * 1000), v * 1000);
      double mix_ns = 0;
      constexpr int kCutCallbacks = 5000;
      for (int i = 0; i < kCutCallbacks; ++i) {
        if (cuts || mixer.voices() < static_cast<size_t>(voices)) {
          const int64_t at = 48000 + (i * 7919) % (40 * kMixRate);
          mixer.stop_soon(1);
          mixer.start(1, open(mono, at), at);
        }
        mixer.decode();
        const auto t0 = std::chrono::steady_clock::now();
        mixer.mix(out.data(), kFrames);
        mix_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        mixer.take_completions();
        mixer.take_finished();
        checksum += out[static_cast<size_t>(i) % out.size()];
      }
      const double ns = mix_ns / kCutCallbacks;
      std::printf("  %d voice%s, %-21s %8.0f ns per callback  %6.3f%% of the budget\n", voices,
                  voices == 1 ? " " : "s", cuts ? "a cut in every one:" : "no cut:", ns,
                  100.0 * ns / budget_ns);
    }
  }

  std::string error;
  auto pack = lumisa::platform::AssetPack::open(argc > 1 ? argv[1] : LUMISA_BENCH_PACK, error);
  if (!pack) {
    std::fprintf(stderr, "mixer_bench: %s\n", error.c_str());
    return 1;
  }
  lumisa::platform::StreamingSoundLoader loader(*pack);
  std::printf("streamed from the pack (Ogg Opus decoded ahead, the callback only copying):\n");
  for (const char* name : {"_078001", "T_078_01"}) {
    const SoundPtr sound = loader.load(name, error);
    if (!sound) {
      std::fprintf(stderr, "mixer_bench: %s\n", error.c_str());
      return 1;
    }
    Mixer mixer;
    double total = 0, worst = 0, decoding = 0, worst_decoding = 0;
    int callbacks = 0;
    for (int round = 0; round < 3; ++round) {
      mixer.start(1, open(sound, 0), 0);
      while (mixer.voices() > 0) {
        const auto t0 = std::chrono::steady_clock::now();
        mixer.decode();
        const auto t1 = std::chrono::steady_clock::now();
        mixer.mix(out.data(), kFrames);
        const auto t2 = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t2 - t1).count();
        const double decode_ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
        total += ns;
        worst = std::max(worst, ns);
        decoding += decode_ns;
        worst_decoding = std::max(worst_decoding, decode_ns);
        ++callbacks;
        checksum += out[0];
      }
      mixer.take_completions();
      mixer.take_finished();
    }
    std::printf(
        "  %-9s %6d callbacks: %8.0f ns on average (%.3f%% of the budget), slowest %.0f ns;"
        " decoding %.0f ns a buffer on average, slowest %.0f ns\n",
        name, callbacks, total / callbacks, 100.0 * total / callbacks / budget_ns, worst,
        decoding / callbacks, worst_decoding);
    // From the start asked for to its first buffer mixed, the card's wait left out.
    std::vector<double> first;
    for (int run = 0; run < 50; ++run) {
      const auto t0 = std::chrono::steady_clock::now();
      mixer.start(2, open(sound, 0), 0);
      mixer.mix(out.data(), kFrames);
      first.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
      mixer.stop(2);
      mixer.take_finished();
      checksum += out[2 * kFrames - 2];
    }
    std::sort(first.begin(), first.end());
    std::printf("  %-9s start to first sample mixed: median %.0f us, slowest %.0f us\n", name,
                first[first.size() / 2], first.back());
  }
  std::printf("(checksum %ld)\n", checksum);
  return 0;
}
