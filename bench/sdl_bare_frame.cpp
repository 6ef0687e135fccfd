// The references of the benchmarks that set the app beside a bare SDL program: the least an SDL
// program does (init, a window, a software renderer, a clear and present). It links SDL and
// nothing else.
//
//   sdl_bare_frame                 one frame, then it ends (sdl_startup_bench); like the app, it
//                                  stamps its present into LUMISA_PRESENT_LOG when that is set
//   sdl_bare_frame sleep SECONDS   a frame loop that never stops: it polls its events, clears and
//                                  presents, then sleeps 16 ms (idle_cost_bench)
//   sdl_bare_frame wait SECONDS    it waits for events and draws only when the window was exposed
//                                  (idle_cost_bench)
// The last two measure themselves over SECONDS after their first frame and print one line: CPU
// milliseconds, wake-ups (context switches) and frames presented.

#include <SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Usage {
  double cpu_ms;
  long wakeups;
};

Usage usage() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const double cpu = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                     (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  return {cpu, u.ru_nvcsw + u.ru_nivcsw};
}

void stamp_present() {
  const char* log = std::getenv("LUMISA_PRESENT_LOG");
  if (!log) return;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  if (std::FILE* f = std::fopen(log, "a")) {
    std::fprintf(f, "%.3f\n", ts.tv_sec * 1e3 + ts.tv_nsec / 1e6);
    std::fclose(f);
  }
}

// Runs the idle loop of `mode` for `seconds` and prints its figures.
void idle(SDL_Renderer* renderer, bool waits, double seconds) {
  const auto frame = [&] {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  };
  long frames = 0;
  const Usage before = usage();
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000);
  for (Uint64 now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
    SDL_Event e;
    if (waits) {
      if (SDL_WaitEventTimeout(&e, static_cast<int>(end - now)) && e.type == SDL_WINDOWEVENT &&
          e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        frame();
        ++frames;
      }
    } else {
      while (SDL_PollEvent(&e)) {
      }
      frame();
      ++frames;
      SDL_Delay(16);
    }
  }
  const Usage after = usage();
  std::printf("%.3f %ld %ld\n", after.cpu_ms - before.cpu_ms, after.wakeups - before.wakeups,
              frames);
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl_bare_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 850,
                                        480, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "sdl_bare_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  stamp_present();
  if (argc > 2) idle(renderer, std::strcmp(argv[1], "wait") == 0, std::atof(argv[2]));
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
