// Index latency on the real backend, in one process with the app's own root:
//
// 1. Tap to sound: from the tap on a part button of an open sub-menu to the first sample of the
//    part's opening verse in the audio written by SDL's disk driver. The clip's closing animation
//    plays first, so the goal is at most 9 display ticks plus one audio buffer. Figures: ticks
//    from the tap to the sound's start, wall time to its start and to the mixer's first frames of
//    it, and the audio time from the card's waking (it sleeps while silent, writing nothing) to
//    the first non-silent frame of the written file.
// 2. Strip follow: on every pointer move of a drag the strip is already at the pointer when the
//    frame of that same loop turn is drawn. Figures: frames drawn with the strip behind the
//    pointer (goal 0), and the time of one input turn (inject, handle, draw).
//
//   index_tap_to_sound_bench [--runs N] [--pack DIR]
//
// Without a display it uses SDL's offscreen driver; SDL_AUDIODRIVER defaults to disk, writing
// into a temporary file. Prints figures; never fails on time.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/real_app.h"
#include "catalogue/selection_table.h"
#include "platform/base/trace.h"

namespace {

namespace fs = std::filesystem;
using namespace lumisa;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Stats {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  void print(const char* name, const char* unit) const {
    if (v.empty()) return;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    std::printf("  %-44s min %8.2f  median %8.2f  max %8.2f %s  (n=%zu)\n", name, s.front(),
                s[s.size() / 2], s.back(), unit, s.size());
  }
};

// The app's own loop turned by hand, as the automation driver turns it.
class Bench {
 public:
  explicit Bench(bench::RealApp& app) : app_(app) {}

  shell::Root& root() { return *app_.root; }
  platform::Stage& stage() { return runtime().stage(); }
  platform::Runtime& runtime() { return *app_.runtime; }

  void tick() {
    const uint64_t before = runtime().tick_count();
    while (runtime().tick_count() == before) {
      app_.backend->wait_until(runtime().next_tick_ms());
      runtime().turn();
    }
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  // One input event in a loop turn of its own that runs no tick, as the automation driver does.
  void input(platform::InputKind kind, platform::Point p) {
    platform::InputEvent e;
    e.kind = kind;
    e.point = p;
    app_.backend->inject(e);
    runtime().turn(false);
  }
  void tap(platform::Point p) {
    input(platform::InputKind::Press, p);
    input(platform::InputKind::Release, p);
  }
  platform::Point centre(std::string_view control) {
    const platform::Node* node = stage().screen()->find(control);
    if (!node) return {-1, -1};
    const platform::Rect r = node->stage_bounds();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

 private:
  bench::RealApp& app_;
};

uintmax_t bytes_in(const fs::path& f) {
  std::error_code ec;
  const auto n = fs::file_size(f, ec);
  return ec ? 0 : n;
}

// First frame at or after `from` (stereo 16-bit frames) with a non-zero sample; -1 for none.
int64_t first_sound_frame(const fs::path& file, int64_t from) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(from * 4);
  std::vector<int16_t> buf(4096 * 2);
  int64_t frame = from;
  while (in) {
    in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(buf.size() * 2));
    const size_t frames = static_cast<size_t>(in.gcount()) / 4;
    for (size_t i = 0; i < frames; ++i, ++frame)
      if (buf[2 * i] != 0 || buf[2 * i + 1] != 0) return frame;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  fs::path pack_dir = LUMISA_BENCH_PACK;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--pack") == 0 && i + 1 < argc)
      pack_dir = argv[++i];
    else {
      std::fprintf(stderr, "usage: index_tap_to_sound_bench [--runs N] [--pack DIR]\n");
      return 2;
    }
  }
  const fs::path work =
      fs::temp_directory_path() / ("lumisa-tap-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  const fs::path audio_file = work / "audio.raw";
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", audio_file.c_str(), 0);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const bool disk_audio = std::strcmp(std::getenv("SDL_AUDIODRIVER"), "disk") == 0;
  const fs::path written = std::getenv("SDL_DISKAUDIOFILE");

  std::string error;
  auto pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) {
    std::fprintf(stderr, "index_tap_to_sound_bench: %s\n", error.c_str());
    return 1;
  }
  platform::Trace trace;
  bench::RealApp app;
  if (!bench::make_real_app(app, *pack, trace, "index_tap_to_sound_bench")) return 1;
  platform::SdlBackend* backend = app.backend.get();
  Bench bench(app);
  bench.ticks(2);
  bench.tap(bench.centre("button_Start"));
  bench.ticks(1);

  // Parts whose clips are on the stage at the strip's first-start place and after their snap.
  const struct {
    const char* clip;
    int part;
  } cases[] = {{"mainBtn1", 1}, {"mainBtn1", 2}, {"mainBtn3", 6}, {"mainBtn2", 4}};

  Stats tick_counts, start_ms, mixed_ms, written_ms;
  int missed = 0, taps = 0;
  for (int run = 0; run < runs; ++run) {
    for (const auto& c : cases) {
      const std::string clip = c.clip;
      bench.tap(bench.centre(clip + "/btn1sub0"));
      bench.ticks(lumisa::catalogue::kOpeningAnimationSteps + 1);
      const platform::Point part = bench.centre(clip + "/btn1sub" + std::to_string(c.part));
      // A finger lands anywhere between two ticks: spread the taps over the tick's length.
      const double phase = (taps++ % 8) / 8.0;
      backend->wait_until(backend->now_ms() + phase * platform::kTickMs);
      // Everything still playing was stopped when the surah screen was left: silence from here.
      const int64_t frames_before = static_cast<int64_t>(bytes_in(written) / 4);
      const uint64_t tick0 = bench.runtime().tick_count();
      const auto t0 = Clock::now();
      bench.tap(part);
      platform::Channel channel;
      double started = -1, mixed = -1;
      for (int guard = 0; guard < 200000 && mixed < 0; ++guard) {
        bench.runtime().turn();
        channel = bench.root().recitation_channel();
        if (started < 0 && channel.live()) {
          started = ms_since(t0);
          tick_counts.add(static_cast<double>(bench.runtime().tick_count() - tick0));
        }
        if (started >= 0 && channel.position() > 0) mixed = ms_since(t0);
        if (mixed < 0) usleep(200);
      }
      if (mixed < 0) {
        ++missed;
      } else {
        start_ms.add(started);
        mixed_ms.add(mixed);
      }
      bench.ticks(6);  // let the verse reach the file
      if (disk_audio) {
        const int64_t f = first_sound_frame(written, frames_before);
        if (f >= 0) written_ms.add((f - frames_before) * 1000.0 / platform::kMixRate);
      }
      bench.input(platform::InputKind::Press, bench.centre("button_Return3"));
      bench.input(platform::InputKind::Release, bench.centre("button_Return3"));
      bench.ticks(2);
    }
  }

  // Strip follow: a drag across the strip's background, one move a loop turn.
  int behind = 0, moves = 0;
  Stats turn_ms;
  for (int run = 0; run < runs; ++run) {
    bench.input(platform::InputKind::Press, {100, 255});
    for (int i = 0; i < 4; ++i) bench.input(platform::InputKind::Move, {100, 255});
    platform::Node* strip = bench.stage().screen()->find("BL");
    const double offset = strip->x() - 100;
    for (int i = 1; i <= 120; ++i) {
      const double x = 100 + 5 * i;
      const auto t = Clock::now();
      bench.input(platform::InputKind::Move, {x, 255});
      turn_ms.add(ms_since(t));
      ++moves;
      const double want = std::clamp(x + offset, -75.0, 915.0);
      if (std::abs(strip->x() - want) > 0.5) ++behind;
    }
    bench.input(platform::InputKind::Release, {700, 255});
    bench.ticks(1);
  }

  const double tick_ms = platform::kTickMs;
  const double buffer_ms = 512 * 1000.0 / platform::kMixRate;
  std::printf("index tap to sound (real backend, %s renderer, audio driver %s)\n",
              backend->renderer_name().c_str(), std::getenv("SDL_AUDIODRIVER"));
  std::printf("  goal: at most 9 ticks + one audio buffer = %.1f ms\n", 9 * tick_ms + buffer_ms);
  tick_counts.print("ticks from the tap to the sound's start", "ticks");
  start_ms.print("tap to the sound's start (wall)", "ms");
  mixed_ms.print("tap to its first frames mixed (wall)", "ms");
  // A silent card sleeps and the disk driver writes nothing meanwhile: the written audio leaves
  // out the silence between the tap and the sound, so this counts from the card's waking.
  if (disk_audio) written_ms.print("card's waking to its first sample written", "ms");
  if (missed) std::printf("  %d taps never got their sound mixed\n", missed);
  std::printf("strip follow\n");
  std::printf("  frames drawn with the strip behind the pointer: %d of %d (goal 0)\n", behind,
              moves);
  turn_ms.print("one input turn: inject, handle, draw", "ms");
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
