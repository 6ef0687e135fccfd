// The index at a full-screen size, on the real backend (SDL's offscreen driver unless there is a
// display, SDL's disk audio driver writing to nowhere), in one process with the app's own root:
//  - a drag of the strip: CPU time of one frame (inject a move, handle it, draw and present),
//    the median of each run of 120 moves (goal: at most 4 ms at 1920 x 1080);
//  - the index at rest while its hint plays, then still (a sub-menu open stops the hint): CPU
//    per cent of one core, presents a second (goals: at most 1 % and 0 %);
//  - textures made from their sources during each (a measure of pictures decoded again);
//  - then ten parts, each shown for a few seconds and left for the index again: the peak
//    resident memory of the whole run (goal: at most 64 MB).
// CPU time is the whole process's (decoding threads included), read with getrusage.
//
//   index_full_screen_bench [--size WxH] [--runs N] [--seconds S] [--pack DIR]
//                           [--default-renderer] [--drag-only]
// --default-renderer lets the backend choose the renderer as the app does (software otherwise).

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/memory_figures.h"
#include "bench/real_app.h"
#include "catalogue/surah_catalogue.h"
#include "platform/base/trace.h"

namespace {

namespace fs = std::filesystem;
using namespace lumisa;

double cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double peak_resident_mb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return -1;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

class Bench {
 public:
  explicit Bench(bench::RealApp& app) : app_(app) {}

  platform::Runtime& runtime() { return *app_.runtime; }
  platform::SdlBackend& backend() { return *app_.backend; }
  void run_for(double seconds) { runtime().run_loop(backend().now_ms() + seconds * 1000); }
  void input(platform::InputKind kind, platform::Point p) {
    platform::InputEvent e;
    e.kind = kind;
    e.point = p;
    backend().inject(e);
    runtime().turn(false);
  }
  bool tap(const char* control) { return bench::tap(runtime(), backend(), control); }
  uint64_t made() { return backend().stage_renderer().textures_made(); }

  struct Rest {
    double cpu_percent = 0, presents = 0, made = 0;  // per second
  };
  Rest rest(double seconds) {
    const double c0 = cpu_ms(), t0 = backend().now_ms();
    const uint64_t p0 = backend().frames_presented(), m0 = made();
    run_for(seconds);
    const double s = (backend().now_ms() - t0) / 1000;
    return {(cpu_ms() - c0) / (s * 10), (backend().frames_presented() - p0) / s, (made() - m0) / s};
  }

 private:
  bench::RealApp& app_;
};

}  // namespace

int main(int argc, char** argv) {
  int width = 1920, height = 1080, runs = 3;
  double seconds = 5;
  bool software = true, drag_only = false;  // drag only: for a profiler
  fs::path pack_dir = LUMISA_BENCH_PACK;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
        std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2)
      ++i;
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
      seconds = std::max(1.0, std::atof(argv[++i]));
    else if (std::strcmp(argv[i], "--pack") == 0 && i + 1 < argc)
      pack_dir = argv[++i];
    else if (std::strcmp(argv[i], "--default-renderer") == 0)
      software = false;
    else if (std::strcmp(argv[i], "--drag-only") == 0)
      drag_only = true;
    else {
      std::fprintf(stderr,
                   "usage: index_full_screen_bench [--size WxH] [--runs N] [--seconds S] "
                   "[--pack DIR] [--default-renderer] [--drag-only]\n");
      return 2;
    }
  }
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

  std::string error;
  auto pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) {
    std::fprintf(stderr, "index_full_screen_bench: %s\n", error.c_str());
    return 1;
  }
  platform::Trace trace;
  bench::RealApp app;
  if (!bench::make_real_app(app, *pack, trace, "index_full_screen_bench", {}, software, width,
                            height))
    return 1;
  Bench b(app);
  b.run_for(1);
  b.tap("button_Start");
  b.run_for(1.5);
  const Bench::Rest hint = drag_only ? Bench::Rest{} : b.rest(seconds);

  // The drag: one move a loop turn, as a finger's moves come, across the strip and back.
  std::vector<double> per_run;
  const uint64_t drag_made0 = b.made();
  for (int run = 0; run <= runs; ++run) {  // the first run warms up and is not counted
    b.input(platform::InputKind::Press, {100, 255});
    std::vector<double> frames;
    for (int i = 1; i <= 120; ++i) {
      const double x = 100 + 5 * (i <= 60 ? i : 120 - i);
      const double c0 = cpu_ms();
      b.input(platform::InputKind::Move, {x, 255});
      frames.push_back(cpu_ms() - c0);
    }
    b.input(platform::InputKind::Release, {100, 255});
    b.run_for(0.5);
    if (run > 0) per_run.push_back(median(frames));
  }
  const uint64_t drag_made = b.made() - drag_made0;

  b.run_for(1);
  const Bench::Rest after_drag = b.rest(seconds);
  b.tap("mainBtn1/btn1sub0");  // a sub-menu opens over the hint, which waits for it
  b.run_for(2);
  const Bench::Rest still = b.rest(seconds);
  const double index_peak = peak_resident_mb();

  // Ten parts, each shown a while and left for the index.
  const struct {
    int surah, part;
  } parts[] = {{78, 1}, {78, 2}, {79, 1},  {80, 1},  {1, 1},
               {86, 1}, {93, 1}, {100, 1}, {108, 1}, {114, 1}};
  for (const auto& p : parts) {
    if (drag_only) break;
    app.runtime->stage().deliver([&] {
      auto& s = app.root->state();
      s.surah = p.surah;
      s.part = p.part;
      s.verse_index = 0;
      const auto* entry = catalogue::SurahCatalogue::find(p.surah);
      app.root->show_surah_entry({p.surah, p.part, entry ? entry->part_count : 1});
    });
    b.run_for(3);
    app.runtime->stage().deliver([&] { app.root->show_index(); });
    b.run_for(1);
  }

  std::printf("index at %dx%d (real backend, %s renderer)\n", width, height,
              app.backend->renderer_name().c_str());
  std::printf("  drag: cpu per frame, median of each run:");
  for (double v : per_run) std::printf(" %.2f", v);
  std::printf(" ms  (goal <= 4 ms at 1920x1080); textures made %llu\n",
              static_cast<unsigned long long>(drag_made));
  std::printf(
      "  hint playing: cpu %.2f %%, %.1f presents/s, %.1f textures made/s  (goal <= 1 %%)\n",
      hint.cpu_percent, hint.presents, hint.made);
  std::printf("  after the drag: cpu %.2f %%, %.1f presents/s, %.1f textures made/s\n",
              after_drag.cpu_percent, after_drag.presents, after_drag.made);
  std::printf("  still (sub-menu open): cpu %.2f %%, %.1f presents/s  (goal 0 %%)\n",
              still.cpu_percent, still.presents);
  std::printf("  the index alone: peak resident %.1f MB\n", index_peak);
  std::printf(
      "  after 10 parts: peak resident %.1f MB, resident now %.1f MB, textures held %.1f MB"
      "  (goal: peak <= 64 MB)\n",
      peak_resident_mb(), bench::resident_mb(),
      app.backend->stage_renderer().cache().bytes() / (1024.0 * 1024.0));
  return 0;
}
