// Peak resident memory of the app on the real backend (offscreen video, SDL's disk audio driver,
// the software renderer), after the first part and after every part of every surah has been
// played to its end: each verse streamed and mixed, each screen drawn. Prints figures; never
// fails on them. Goal: at most 150 MB, and the peak after the last part within 10 MB of the
// peak after the first.
//
// The disk driver writes to /dev/null. Its delay per buffer is SDL_DISKAUDIODELAY (ms); the
// bench sets 1 unless given one, so the 85 parts take minutes rather than the half hour they
// take at the card's pace (0 is as fast as the mixer can go).
// Usage: recitation_memory_bench [PACK [parts]]  ("parts": the figures after each part as well)

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "bench/real_app.h"
#include "catalogue/surah_catalogue.h"
#include "platform/storage/asset_pack.h"

using namespace lumisa;

namespace {

double rss_now_mb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4096.0 / 1048576.0;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string pack_dir = argc > 1 ? argv[1] : LUMISA_BENCH_PACK;
  const bool verbose = argc > 2 && std::string(argv[2]) == "parts";
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "1", 0);

  std::string error;
  auto pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) {
    std::fprintf(stderr, "recitation_memory_bench: %s\n", error.c_str());
    return 1;
  }
  platform::Trace trace;  // no output: the bench measures the app, not the trace
  bench::RealApp app;
  if (!bench::make_real_app(app, *pack, trace, "recitation_memory_bench")) return 1;
  platform::SdlBackend* backend = app.backend.get();
  platform::Runtime& runtime = *app.runtime;
  if (backend->silent()) {
    std::fprintf(stderr, "recitation_memory_bench: no audio device; nothing would be decoded\n");
    return 1;
  }

  // The loop as a person's run turns it: about 60 frames a second, woken early when a sound ends.
  auto run_until = [&](const std::function<bool()>& done, double limit_ms) {
    const double start = backend->now_ms();
    double next = start;
    while (!done() && backend->now_ms() - start < limit_ms) {
      runtime.turn();
      next = std::max(next + 1000.0 / 60.0, backend->now_ms() - 1000.0);
      backend->wait_until(next);
    }
  };
  auto play_part = [&](int surah, int part, int parts) {
    runtime.stage().deliver([&] {
      auto& s = app.root->state();
      s.surah = surah;
      s.part = part;
      if (parts > 1) s.part_count = parts;
      s.verse_index = part == 1 ? 0 : 1;
      app.root->show_title_startup();  // leave the surah screen so that each part is a fresh entry
    });
    runtime.turn();
    runtime.stage().deliver([&] { app.root->show_surah_entry({surah, part, parts}); });
    run_until([&] { return app.root->state().verse_index == 1000; }, 10 * 60 * 1000.0);
    return app.root->state().verse_index == 1000;
  };

  const double t0 = backend->now_ms();
  double after_first = 0, now_after_first = 0;
  size_t cache_peak = 0;
  int parts_played = 0, parts_unfinished = 0;
  for (const auto& surah : catalogue::SurahCatalogue::surahs()) {
    for (int part = 1; part <= surah.part_count; ++part) {
      if (!play_part(surah.number, part, surah.part_count)) ++parts_unfinished;
      cache_peak = std::max(cache_peak, backend->stage_renderer().cache().bytes());
      if (++parts_played == 1) {
        after_first = peak_rss_mb();
        now_after_first = rss_now_mb();
      }
      if (verbose) {
        std::printf("  %3d %d: peak %.1f MB, now %.1f MB, cache %.1f MB\n", surah.number, part,
                    peak_rss_mb(), rss_now_mb(),
                    backend->stage_renderer().cache().bytes() / 1048576.0);
      }
    }
  }
  const double after_all = peak_rss_mb();
  std::printf("recitation_memory_bench: real backend (%s renderer, %s audio, delay %s ms)\n",
              backend->renderer_name().c_str(), getenv("SDL_AUDIODRIVER"),
              getenv("SDL_DISKAUDIODELAY"));
  std::printf("parts played: %d (%d did not reach their end) in %.0f s\n", parts_played,
              parts_unfinished, (backend->now_ms() - t0) / 1000);
  std::printf("texture cache: at most %.1f MB held, budget %.1f MB; %llu textures made\n",
              cache_peak / 1048576.0, backend->stage_renderer().cache().budget() / 1048576.0,
              static_cast<unsigned long long>(backend->stage_renderer().textures_made()));
  std::printf("peak RSS after the first part: %.1f MB\n", after_first);
  std::printf("peak RSS after every part:     %.1f MB (goal: at most 150 MB)\n", after_all);
  std::printf("growth: %.1f MB (goal: at most 10 MB)\n", after_all - after_first);
  const double now_after_all = rss_now_mb();
  std::printf("resident now after the first part %.1f MB, after the last %.1f MB\n",
              now_after_first, now_after_all);
  return 0;
}
