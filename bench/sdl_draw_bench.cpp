// CPU time to draw one frame of 200 pictures with the software renderer, through the real backend
// on SDL's offscreen driver (no display needed): the whole present(), so the letterbox, the tree
// walk, the texture cache and SDL's blits all count. Goal: at most 2 ms a frame at the design
// size. Usage: sdl_draw_bench [FRAMES]

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/random.h"
#include "platform/base/trace.h"
#include "platform/scene/stage.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/storage/asset_pack.h"

namespace fs = std::filesystem;
using namespace lumisa::platform;

namespace {

// CPU time is summed over all threads of the process, so work handed to helper threads counts,
// while time spent asleep or blocked does not.
double cpu_ms() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double wall_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Twenty gift-sized images (60 x 60 design units, 120 x 120 px) with soft round edges.
void make_images(const fs::path& dir, AssetPack& pack) {
  for (int i = 0; i < 20; ++i) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 120, 120, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < 120; ++y) {
      // The pitch is in bytes and may exceed 120 * 4, so each row is found from it rather than
      // from the width.
      auto* row = reinterpret_cast<uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < 120; ++x) {
        const int dx = x - 60, dy = y - 60;
        // The circle stops just short of the image's edge: on the middle row x = 2 gives 58 * 58,
        // which is not below the limit, so the opaque pixels run from x = 3 to x = 117.
        const bool inside = dx * dx + dy * dy < 58 * 58;
        // The colours stay within a byte: i = 19 gives 230 and x = 119 gives 238.
        row[4 * x + 0] = static_cast<uint8_t>(40 + i * 10);
        row[4 * x + 1] = static_cast<uint8_t>(x * 2);
        row[4 * x + 2] = static_cast<uint8_t>(y * 2);
        row[4 * x + 3] = inside ? 255 : 0;
      }
    }
    const std::string name = "gift" + std::to_string(i);
    const fs::path file = dir / (name + ".png");
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    pack.add_image(name, ImageInfo{file, 60, 60, 30, 30});
  }
}

void fill(Stage& stage, const AssetPack& pack, bool rotated) {
  auto screen = std::make_shared<Node>(NodeKind::Group, "bench");
  // The seed is fixed, so both window sizes draw the same layout. A rotated run takes a third
  // number per picture, so from the second picture on its positions differ from the upright run's.
  RandomSource random(7);
  for (int i = 0; i < 200; ++i) {
    // Each image is shared by ten pictures, so 200 pictures need only 20 different assets.
    const std::string asset = "gift" + std::to_string(i % 20);
    auto p = std::make_shared<Picture>();
    p->set_asset(asset);
    p->set_own_bounds(pack.image(asset)->bounds());
    p->set_position(30 + random.next() * 790, 30 + random.next() * 420);
    if (rotated) p->set_rotation(random.next() * 360);
    screen->add_child(p);
  }
  stage.show_screen(screen);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  // The final 0 keeps a driver already set in the environment. Both must be set before the backend
  // is created.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const fs::path dir =
      fs::temp_directory_path() / ("lumisa-draw-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);

  std::printf(
      "sdl_draw_bench: 200 pictures of 60 x 60 design units, software renderer, %d frames\n",
      frames);
  // The larger window has about five times the pixels of the design size (2,073,600 against
  // 408,000).
  const struct {
    int w, h;
    bool rotated;
  } cases[] = {{850, 480, false}, {850, 480, true}, {1920, 1080, false}, {1920, 1080, true}};
  for (const auto& c : cases) {
    AssetPack pack;
    Trace trace;
    std::string error;
    // Every case has a new pack, so the images are registered again and their files overwritten
    // under the same names.
    make_images(dir, pack);
    sdl::SdlOptions options;
    options.windowed = true;
    options.software_renderer = true;
    options.width = c.w;
    options.height = c.h;
    auto backend = sdl::SdlBackend::create(options, pack, trace, error);
    if (!backend) {
      std::fprintf(stderr, "sdl_draw_bench: %s\n", error.c_str());
      return 1;
    }
    Stage stage;
    fill(stage, pack, c.rotated);
    for (int i = 0; i < 20; ++i) backend->draw_frame(stage);  // textures loaded, caches warm
    const double c0 = cpu_ms(), w0 = wall_ms();
    for (int i = 0; i < frames; ++i) backend->draw_frame(stage);
    const double cpu = (cpu_ms() - c0) / frames, wall = (wall_ms() - w0) / frames;
    std::printf(
        "  window %4dx%-4d %-9s cpu %6.3f ms/frame  wall %6.3f ms/frame  (goal <= 2 ms at "
        "850x480; renderer %s)\n",
        c.w, c.h, c.rotated ? "rotated" : "upright", cpu, wall, backend->renderer_name().c_str());
    // Ends the backend while the stage is still alive; at the end of the scope the stage, declared
    // later, would go first.
    backend.reset();
  }
  fs::remove_all(dir);
  return 0;
}
