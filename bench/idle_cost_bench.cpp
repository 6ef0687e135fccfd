// What the app costs at rest, on the real backend: CPU, wake-ups and presents per second over
// SECONDS (10 by default) on the title, a help page, the index (its hint playing), the open exit
// panel (its six downloads served from loopback and placed first) and a finished surah screen,
// beside the bare SDL program built with it (sdl_bare_frame) in two shapes, one that sleeps 16 ms
// a frame and one that waits for events, all in one run; then the presents per second while a
// clip animates. The CPU column's ratio is to the bare program that sleeps.
// The sound card's thread is counted apart (its wake-ups per second) where there is one.
//
// Run it on a display (xvfb-run -a idle_cost_bench): on SDL's offscreen driver there are no
// display events to wait for, and the app's loop wakes twice a second to look for a quit.
// Usage: idle_cost_bench [--seconds S] [--pack DIR]

#include <dirent.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/promo_server_process.h"
#include "bench/real_app.h"
#include "platform/scene/layout.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services/runtime.h"
#include "platform/storage/asset_pack.h"
#include "shell/root.h"

extern char** environ;
namespace fs = std::filesystem;
using namespace lumisa;

namespace {

struct Usage {
  double cpu_ms = 0;
  long wakeups = 0;        // the whole process: context switches
  long audio_wakeups = 0;  // SDL's audio thread alone; -1 where there is none
  uint64_t presents = 0;
};

// Voluntary and involuntary switches of the thread whose name starts with "SDLAudio".
long audio_thread_wakeups() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  long found = -1;
  while (dirent* d = readdir(tasks)) {
    if (d->d_name[0] == '.') continue;
    const fs::path task = fs::path("/proc/self/task") / d->d_name;
    std::ifstream comm(task / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("SDLAudio", 0) != 0) continue;
    std::ifstream status(task / "status");
    std::string line;
    long switches = 0;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        switches += std::atol(line.c_str() + line.find(':') + 1);
    }
    found = switches;
  }
  closedir(tasks);
  return found;
}

Usage usage(const bench::RealApp& app) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  Usage out;
  out.cpu_ms = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  out.wakeups = u.ru_nvcsw + u.ru_nivcsw;
  out.audio_wakeups = audio_thread_wakeups();
  out.presents = app.backend->frames_presented();
  return out;
}

struct Figures {
  double cpu_percent = 0, wakeups = 0, presents = 0, audio_wakeups = -1;  // per second
};

void print(const char* what, const Figures& f, double bare_cpu, const char* goal) {
  char audio[32] = "        -";
  if (f.audio_wakeups >= 0) std::snprintf(audio, sizeof audio, "%9.1f", f.audio_wakeups);
  std::printf("  %-28s %7.2f %%  %6.2fx  %9.1f  %9.1f  %s  %s\n", what, f.cpu_percent,
              bare_cpu > 0 ? f.cpu_percent / bare_cpu : 0.0, f.wakeups, f.presents, audio, goal);
}

// Runs a bare program for `seconds` and reads its one line of figures.
bool bare(const char* mode, double seconds, Figures& out) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  const std::string secs = std::to_string(seconds);
  char* argv[] = {const_cast<char*>(LUMISA_BARE_FRAME), const_cast<char*>(mode),
                  const_cast<char*>(secs.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, LUMISA_BARE_FRAME, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (rc != 0) {
    close(pipe_fds[0]);
    return false;
  }
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double cpu = 0;
  long wakeups = 0, frames = 0;
  if (std::sscanf(text.c_str(), "%lf %ld %ld", &cpu, &wakeups, &frames) != 3) return false;
  out.cpu_percent = cpu / (seconds * 10);
  out.wakeups = wakeups / seconds;
  out.presents = frames / seconds;
  return true;
}

class Bench {
 public:
  explicit Bench(bench::RealApp& app) : app_(app) {}

  void run_for(double seconds) { app_.runtime->run_loop(app_.backend->now_ms() + seconds * 1000); }
  // Runs the loop until `done` (looked at every 100 ms), at most `seconds`.
  bool run_until(const std::function<bool()>& done, double seconds) {
    const double end = app_.backend->now_ms() + seconds * 1000;
    while (!done()) {
      if (app_.backend->now_ms() > end) return false;
      run_for(0.1);
    }
    return true;
  }
  Figures measure(double seconds) {
    const Usage a = usage(app_);
    const double t0 = app_.backend->now_ms();
    run_for(seconds);
    const Usage b = usage(app_);
    const double s = (app_.backend->now_ms() - t0) / 1000;
    Figures f;
    f.cpu_percent = (b.cpu_ms - a.cpu_ms) / (s * 10);
    f.wakeups = (b.wakeups - a.wakeups) / s;
    f.presents = static_cast<double>(b.presents - a.presents) / s;
    if (a.audio_wakeups >= 0 && b.audio_wakeups >= 0)
      f.audio_wakeups = (b.audio_wakeups - a.audio_wakeups) / s;
    return f;
  }
  bool tap(const char* control) { return bench::tap(*app_.runtime, *app_.backend, control); }
  platform::Node* find(const char* name) {
    platform::Node* screen = app_.runtime->stage().screen();
    return screen ? screen->find(name) : nullptr;
  }

 private:
  bench::RealApp& app_;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  fs::path pack_dir = LUMISA_BENCH_PACK;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
      seconds = std::max(1.0, std::atof(argv[++i]));
    else if (std::strcmp(argv[i], "--pack") == 0 && i + 1 < argc)
      pack_dir = argv[++i];
    else {
      std::fprintf(stderr, "usage: idle_cost_bench [--seconds S] [--pack DIR]\n");
      return 2;
    }
  }
  // A sound card's pace without one: the disk driver writes what it plays, here to nowhere.
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!display) setenv("SDL_VIDEODRIVER", "offscreen", 0);

  Figures sleeper, waiter;
  if (!bare("sleep", seconds, sleeper) || !bare("wait", seconds, waiter)) {
    std::fprintf(stderr, "idle_cost_bench: the bare program did not run\n");
    return 1;
  }

  bench::PromoServerProcess server(LUMISA_PROMO_SAMPLE);
  std::string error;
  auto pack = platform::AssetPack::open(pack_dir, error);
  if (!pack || server.base().empty()) {
    std::fprintf(stderr, "idle_cost_bench: %s\n", pack ? "no promotion server" : error.c_str());
    return 1;
  }
  platform::Trace trace;
  bench::RealApp app;
  platform::RunOptions run;
  run.settings.promo_base = server.base();
  if (!bench::make_real_app(app, *pack, trace, "idle_cost_bench", run)) return 1;
  Bench b(app);
  const double bare_cpu = sleeper.cpu_percent;

  std::printf("idle cost, %.0f s on each screen (%s, software renderer, %s audio thread)\n",
              seconds, display ? "a display" : "offscreen, no display events",
              app.backend->silent() ? "no" : "disk");
  std::printf("  %-28s %9s  %7s  %9s  %9s  %9s\n", "", "CPU", "/bare", "wake-ups/s", "presents/s",
              "audio/s");
  print("bare SDL, sleeps 16 ms", sleeper, bare_cpu, "");
  print("bare SDL, waits for events", waiter, bare_cpu, "");

  b.run_for(2);
  print("title", b.measure(seconds), bare_cpu, "(goal: still, 0 presents)");

  b.tap("HELP_B");
  b.run_for(1.5);
  print("help page", b.measure(seconds), bare_cpu, "(goal: CPU <= 0.3x bare, 0 presents)");

  app.runtime->stage().deliver([&] { app.root->show_title_startup(); });
  b.run_for(2);
  b.tap("button_Start");
  b.run_for(1.5);
  print("index, hint playing", b.measure(seconds), bare_cpu,
        "(goal: CPU <= 1x bare, presents <= 30)");

  b.tap("exit_btn");
  const bool filled = b.run_until(
      [&] {
        platform::Node* panel = b.find("ExitClipe");
        return panel && panel->find("image1Ax") && panel->find("image2Ax") &&
               panel->find("image3Ax");
      },
      15);
  b.run_for(1);
  print(filled ? "exit panel, downloads placed" : "exit panel (downloads NOT placed)",
        b.measure(seconds), bare_cpu, "");

  app.runtime->stage().deliver([&] {
    auto& s = app.root->state();
    s.surah = 108;
    s.part = 1;
    s.verse_index = 0;
    app.root->show_surah_entry({108, 1, 1});
  });
  // Its three verses play to their end; then the gifts and stars settle.
  double still_since = -1;
  const bool finished = b.run_until(
      [&] {
        const double now = app.backend->now_ms();
        if (app.root->recitation_channel().live())
          still_since = -1;
        else if (still_since < 0)
          still_since = now;
        return still_since >= 0 && now - still_since > 2000;
      },
      40);
  print(finished ? "surah 108, finished" : "surah 108 (did NOT finish)", b.measure(seconds),
        bare_cpu, "(goal: CPU <= 0.3x bare, 0 presents)");

  app.runtime->stage().deliver([&] {
    auto stars = app.runtime->services().layouts.make_clip("GroupStars", "groupstars");
    stars->start(1, true);
    stars->set_position(425, 240);
    app.runtime->stage().screen()->add_child(stars);
  });
  print("a clip animating (stars)", b.measure(seconds / 2), bare_cpu, "(goal: presents <= 30)");
  return 0;
}
