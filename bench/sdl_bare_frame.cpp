// The reference of sdl_startup_bench: the least an SDL program does to put a frame on the screen
// (init, a window, a software renderer, one clear and present). It links SDL and nothing else.
// Like the app, it stamps its present into LUMISA_PRESENT_LOG when that is set.

#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

int main(int, char**) {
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
  if (const char* log = std::getenv("LUMISA_PRESENT_LOG")) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (std::FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%.3f\n", ts.tv_sec * 1e3 + ts.tv_nsec / 1e6);
      std::fclose(f);
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
