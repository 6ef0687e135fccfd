// Start to first presented frame: a bare SDL program (init, a window, a software renderer, one
// clear and present) against any command given after "--". Each run is a new process; SDL's
// offscreen driver is told to write every presented frame to a file
// (SDL_VIDEO_OFFSCREEN_SAVE_FRAMES) in a folder of the run's own, and the time from the spawn to
// that file's appearance is the figure. Both sides draw in software, so the frame reaches the
// driver at present time. Goal: the app within 1.5 times the bare program.
//
//   sdl_startup_bench [--runs N] [-- COMMAND ARGS...]
//   sdl_startup_bench -- build-sdl/app/lumisa --windowed --software-renderer
//       --script bench/sdl_first_frame.lumisa   (one line)

#include <SDL.h>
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
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

double wall_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int bare_program() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 850,
                                        480, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

bool has_frame(const fs::path& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".bmp") return true;
  }
  return false;
}

// Milliseconds from spawn to the first frame, or -1.
double time_run(const std::vector<std::string>& command, const fs::path& dir) {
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
    return -1;
  }
  double t = -1;
  int status = 0;
  for (;;) {
    if (has_frame(dir)) {
      t = wall_ms() - t0;
      break;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (has_frame(dir)) t = wall_ms() - t0;
      pid = 0;
      break;
    }
    if (wall_ms() - t0 > 20000) break;
    usleep(100);
  }
  if (pid) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  if (t < 0) std::fprintf(stderr, "%s presented no frame\n", argv[0]);
  return t;
}

double median_run(const std::vector<std::string>& command, const fs::path& dir, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double t = time_run(command, dir);
    if (t < 0) return -1;
    times.push_back(t);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return bare_program();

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
    }
  }

  const fs::path dir = fs::temp_directory_path() / ("lumisa-startup-" + std::to_string(getpid()));
  const double bare =
      median_run({fs::read_symlink("/proc/self/exe").string(), "--bare"}, dir, runs);
  if (bare < 0) return 1;
  std::printf("sdl_startup_bench: spawn to first presented frame, median of %d runs (offscreen)\n",
              runs);
  std::printf("  bare SDL program: %8.1f ms\n", bare);
  if (!app.empty()) {
    const double t = median_run(app, dir, runs);
    if (t < 0) return 1;
    std::printf("  %-16s: %8.1f ms\n", fs::path(app[0]).filename().c_str(), t);
    std::printf("  ratio           : %8.2f (goal <= 1.5)\n", t / bare);
  } else {
    std::printf("  (give the app's command after -- to compare; goal: at most 1.5 x bare)\n");
  }
  fs::remove_all(dir);
  return 0;
}
