// Start-up of a normal launch (no script) against a bare SDL program (sdl_bare_frame, built in the
// same build: init, a window, a software renderer, one clear and present).
//
// Each run is a new process in a folder of its own. Both programs stamp every present with the
// monotonic clock into a file there (LUMISA_PRESENT_LOG), so a frame is timed where it is
// presented; no frame is saved. The bench sleeps on inotify while they run (it takes no CPU from
// them), noting when the trace's line "enter TitleScreen title" appears. Two figures per app run,
// from the spawn:
//   - first presented frame: the first present;
//   - title fully drawn and answering touches: the later of the title's set-up (its handlers are
//     registered then) and the last present before the app falls still (the title does not move
//     by itself, and a still screen presents nothing more).
// Both sides draw in software on SDL's offscreen driver, so a frame is done at its present.
// Goals: the first frame within 1.5 times the bare program, the title within 4 times.
//
//   sdl_startup_bench [--runs N] [-- COMMAND ARGS...]
// Without a command it runs the lumisa program of this build on the build's pack:
//   lumisa --windowed --software-renderer --data-dir RUN/data --trace RUN/trace

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTitleLine = "enter TitleScreen title";
constexpr double kStillMs = 700;  // no present for this long after the title: it is settled
constexpr double kTimeoutMs = 20000;

double wall_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Run {
  double first_frame = -1;  // ms from the spawn
  double title_line = -1;
  double title_drawn = -1;  // the last present before the app fell still
  bool ok = false;
};

bool trace_has_title(const fs::path& trace) {
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line))
    if (line.find(kTitleLine) != std::string::npos) return true;
  return false;
}

// The presents' times, in the order they were made (absolute CLOCK_MONOTONIC ms).
std::vector<double> presents(const fs::path& log) {
  std::ifstream in(log);
  std::vector<double> out;
  double t = 0;
  while (in >> t) out.push_back(t);
  return out;
}

// One launch. `wants_title` runs until the title has settled; otherwise until the first frame.
Run time_run(const std::vector<std::string>& command, const fs::path& dir, bool wants_title) {
  Run run;
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path log = dir / "presents";
  const fs::path trace = dir / "trace";
  setenv("LUMISA_PRESENT_LOG", log.c_str(), 1);
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, dir.c_str(), IN_MODIFY | IN_CREATE) < 0) {
    std::fprintf(stderr, "cannot watch %s: %s\n", dir.c_str(), std::strerror(errno));
    return run;
  }
  std::vector<char*> argv;
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const double t0 = wall_ms();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(rc));
    close(watch);
    return run;
  }
  bool exited = false;
  int status = 0;
  double last_change = -1;  // when the log last grew after the title, ms from the spawn
  size_t seen = 0;
  for (;;) {
    const double now = wall_ms() - t0;
    if (wants_title && run.title_line < 0 && trace_has_title(trace)) run.title_line = now;
    const size_t made = presents(log).size();
    if (made != seen) seen = made, last_change = now;
    const bool done = wants_title ? run.title_line >= 0 && seen > 0 &&
                                        now - std::max(last_change, run.title_line) >= kStillMs
                                  : seen > 0;
    if (done) break;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    if (now > kTimeoutMs) break;
    // Asleep until either file changes (or, once the title is up, until it has been still).
    pollfd p{watch, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char events[4096];
      if (read(watch, events, sizeof events) < 0) break;
    }
  }
  close(watch);
  if (!exited) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  const std::vector<double> stamps = presents(log);
  if (stamps.empty()) {
    std::fprintf(stderr, "%s presented no frame\n", argv[0]);
    return run;
  }
  run.first_frame = stamps.front() - t0;
  if (!wants_title) {
    run.ok = true;
    return run;
  }
  if (run.title_line < 0) {
    std::fprintf(stderr, "%s never entered the title state\n", argv[0]);
    return run;
  }
  run.title_drawn = stamps.back() - t0;
  run.ok = true;
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  int runs = 11;
  std::vector<std::string> app;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--") == 0) {
      // The runs start in folders of their own: name files by absolute paths.
      for (int j = i + 1; j < argc; ++j) {
        std::error_code ec;
        app.push_back(fs::exists(argv[j], ec) ? fs::absolute(argv[j]).string() : argv[j]);
      }
      break;
    } else {
      std::fprintf(stderr, "usage: sdl_startup_bench [--runs N] [-- COMMAND ARGS...]\n");
      return 2;
    }
  }
  const fs::path dir = fs::temp_directory_path() / ("lumisa-startup-" + std::to_string(getpid()));
  if (app.empty()) {
    app = {LUMISA_APP,     "--windowed", "--software-renderer", "--data-dir",
           (dir / "data"), "--trace",    (dir / "trace")};
  }

  // Bare and app runs take turns, so that a machine that changes speed affects both alike.
  std::vector<double> bare, first, title, first_ratio, title_ratio;
  for (int i = 0; i < runs; ++i) {
    const Run b = time_run({LUMISA_BARE_FRAME}, dir, false);
    const Run a = time_run(app, dir, true);
    if (!b.ok || !a.ok) {
      fs::remove_all(dir);
      return 1;
    }
    bare.push_back(b.first_frame);
    first.push_back(a.first_frame);
    title.push_back(std::max(a.title_line, a.title_drawn));
    first_ratio.push_back(a.first_frame / b.first_frame);
    title_ratio.push_back(title.back() / b.first_frame);
  }
  fs::remove_all(dir);

  std::printf(
      "sdl_startup_bench: normal launch, spawn to present, median of %d runs (offscreen, no "
      "frames saved)\n",
      runs);
  std::printf("  bare SDL program, first frame : %8.1f ms\n", median(bare));
  std::printf("  %s, first frame          : %8.1f ms   ratio %5.2f (goal <= 1.5)\n",
              fs::path(app[0]).filename().c_str(), median(first), median(first_ratio));
  std::printf("  %s, title drawn and live : %8.1f ms   ratio %5.2f (goal <= 4)\n",
              fs::path(app[0]).filename().c_str(), median(title), median(title_ratio));
  return 0;
}
