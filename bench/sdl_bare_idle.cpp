// The references of idle_cost_bench: a bare SDL program at rest, in one of two shapes, measured
// over SECONDS after its first frame. It links SDL and nothing else.
//   sleep: polls its events, clears and presents, then sleeps 16 ms: a frame loop that never stops;
//   wait:  waits for events and draws only when the window was exposed.
// Prints one line: CPU milliseconds, wake-ups (context switches) and frames presented.
//
//   sdl_bare_idle sleep|wait SECONDS

#include <SDL.h>
#include <sys/resource.h>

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

}  // namespace

int main(int argc, char** argv) {
  const bool waits = argc > 1 && std::strcmp(argv[1], "wait") == 0;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl_bare_idle: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 850,
                                        480, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "sdl_bare_idle: %s\n", SDL_GetError());
    return 1;
  }
  const auto frame = [&] {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  };
  frame();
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
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
