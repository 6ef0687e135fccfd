// Start-up of a normal launch (no script) against a bare SDL program (sdl_bare_frame, built in the
// same build: init, a window, a software renderer, one clear and present).
//
// Each run is a new process in a folder of its own. SDL's offscreen driver is told to write every
// presented frame to a file there (SDL_VIDEO_OFFSCREEN_SAVE_FRAMES); the bench watches the folder
// and the app's trace file and notes when each frame and the line "enter TitleScreen title" first
// appear. Two figures per app run, from the spawn:
//   - first presented frame: the first frame file;
//   - title fully drawn and answering touches: the later of the title's set-up (its handlers are
//     registered then) and the first frame that is the same, pixel for pixel, as the settled title
//     (the last frame, written well after the title came up; the title does not move by itself).
// Both sides draw in software, so a frame reaches the driver at present time. Goals: the first
// frame within 1.5 times the bare program, the title within 4 times.
//
//   sdl_startup_bench [--runs N] [-- COMMAND ARGS...]
// Without a command it runs the lumisa program of this build on the build's pack:
//   lumisa --windowed --software-renderer --data-dir RUN/data --trace RUN/trace

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTitleLine = "enter TitleScreen title";
constexpr int kFramesAfterTitle = 12;  // frames to wait for before the title counts as settled
constexpr double kTimeoutMs = 20000;

double wall_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Run {
  double first_frame = -1;  // ms from the spawn
  double title_line = -1;
  double title_drawn = -1;  // the first frame equal to the settled one
  bool ok = false;
};

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool trace_has_title(const fs::path& trace) {
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line))
    if (line.find(kTitleLine) != std::string::npos) return true;
  return false;
}

// One launch. `wants_title` runs until the title has settled; otherwise until the first frame.
Run time_run(const std::vector<std::string>& command, const fs::path& dir, bool wants_title) {
  Run run;
  fs::remove_all(dir);
  fs::create_directories(dir);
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
    return run;
  }
  std::map<std::string, double> frames;  // file name (numbered in order) -> first seen
  const fs::path trace = dir / "trace";
  int frames_at_title = -1;
  bool exited = false;
  int status = 0;
  const auto look = [&](double now) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (entry.path().extension() == ".bmp") frames.emplace(entry.path().filename(), now);
    }
  };
  for (;;) {
    const double now = wall_ms() - t0;
    look(now);
    if (wants_title && run.title_line < 0 && trace_has_title(trace)) {
      run.title_line = now;
      frames_at_title = static_cast<int>(frames.size());
    }
    const bool done = wants_title ? frames_at_title >= 0 && static_cast<int>(frames.size()) >=
                                                                frames_at_title + kFramesAfterTitle
                                  : !frames.empty();
    if (done) break;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      look(wall_ms() - t0);  // a frame written just before it ended
      break;
    }
    if (now > kTimeoutMs) break;
    usleep(100);
  }
  if (!exited) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  if (frames.empty()) {
    std::fprintf(stderr, "%s presented no frame\n", argv[0]);
    return run;
  }
  run.first_frame = frames.begin()->second;
  if (!wants_title) {
    run.ok = true;
    return run;
  }
  if (run.title_line < 0) {
    std::fprintf(stderr, "%s never entered the title state\n", argv[0]);
    return run;
  }
  // The last frame may be cut short by the kill: the one before it is the settled title.
  if (frames.size() < 2) return run;
  const std::string settled = read_all(dir / std::prev(frames.end(), 2)->first);
  for (const auto& [name, seen] : frames) {
    if (read_all(dir / name) == settled) {
      run.title_drawn = seen;
      break;
    }
  }
  run.ok = run.title_drawn >= 0;
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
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

  std::printf("sdl_startup_bench: normal launch, spawn to frame, median of %d runs (offscreen)\n",
              runs);
  std::printf("  bare SDL program, first frame : %8.1f ms\n", median(bare));
  std::printf("  %s, first frame          : %8.1f ms   ratio %5.2f (goal <= 1.5)\n",
              fs::path(app[0]).filename().c_str(), median(first), median(first_ratio));
  std::printf("  %s, title drawn and live : %8.1f ms   ratio %5.2f (goal <= 4)\n",
              fs::path(app[0]).filename().c_str(), median(title), median(title_ratio));
  return 0;
}
