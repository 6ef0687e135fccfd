// The surah screen on the real backend (offscreen video, SDL's disk audio driver), two figures:
//  - the silence added between verses: a whole part is played and the written samples are
//    searched for the runs of silence between one verse's last sample and the next one's first
//    (goal: median at most 6 ms, never more than one audio buffer; 0 is the limit);
//  - the CPU time of one frame of surah 78 with 14 gifts, the verse picture and the stars on the
//    software renderer (goal: at most 2 ms).
// Usage: surah_real_bench [PACK] [gaps|frame]  (both by default)

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/asset_pack.h"
#include "platform/runtime.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/store.h"
#include "shell/root.h"

namespace fs = std::filesystem;
using namespace lumisa;

namespace {

double cpu_ms() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct App {
  std::unique_ptr<platform::SdlBackend> backend;
  std::unique_ptr<platform::MemoryStoreProvider> stores;
  std::unique_ptr<platform::Runtime> runtime;
  shell::Root* root = nullptr;
};

bool make_app(App& app, platform::AssetPack& pack, platform::Trace& trace) {
  std::string error;
  platform::SdlOptions options;
  options.windowed = true;
  options.software_renderer = true;
  app.backend = platform::SdlBackend::create(options, pack, trace, error);
  if (!app.backend) {
    std::fprintf(stderr, "surah_real_bench: %s\n", error.c_str());
    return false;
  }
  app.stores = std::make_unique<platform::MemoryStoreProvider>(trace);
  platform::RunOptions run;
  run.open_links = false;
  app.runtime = std::make_unique<platform::Runtime>(
      *app.backend, run,
      [&app](platform::Services& services) {
        auto root = std::make_unique<shell::Root>(services);
        app.root = root.get();
        return root;
      },
      *app.stores, trace, pack);
  app.runtime->start();
  return true;
}

void enter(App& app, int surah, int part, int parts) {
  app.runtime->stage().deliver([&] {
    auto& s = app.root->state();
    s.AlSoura = surah;
    s.part_of_Soura = part;
    s.Max_Part = parts;
    s.AlAeh = part == 1 ? 0 : 1;
    app.root->show_surah_entry();
  });
}

// The loop as a person's run turns it: about 60 frames a second.
void run_until(App& app, const std::function<bool()>& done, double limit_ms) {
  const double start = app.backend->now_ms();
  double next = start;
  while (!done() && app.backend->now_ms() - start < limit_ms) {
    app.runtime->turn();
    next += 1000.0 / 60.0;
    app.backend->wait_until(next);
  }
}

std::vector<double> gaps_ms(const fs::path& raw, int rate) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  const size_t frames = bytes.size() / 4;
  auto silent = [&](size_t f) {
    int16_t l, r;
    std::memcpy(&l, &bytes[f * 4], 2);
    std::memcpy(&r, &bytes[f * 4 + 2], 2);
    return l == 0 && r == 0;
  };
  std::vector<double> gaps;
  size_t f = 0;
  while (f < frames && silent(f)) ++f;  // before the first verse
  while (f < frames) {
    while (f < frames && !silent(f)) ++f;
    size_t run = 0;
    while (f < frames && silent(f)) ++f, ++run;
    // A run that reaches the end is the silence after the last verse; runs shorter than a few
    // samples are zero crossings inside a verse, not gaps.
    if (f < frames && run >= 4) gaps.push_back(run * 1000.0 / rate);
  }
  return gaps;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path pack_dir = argc > 1 ? argv[1] : LUMISA_BENCH_PACK;
  const fs::path raw =
      fs::temp_directory_path() / ("lumisa-gap-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);

  std::string error;
  auto pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) {
    std::fprintf(stderr, "surah_real_bench: %s\n", error.c_str());
    return 1;
  }
  platform::Trace trace;

  const std::string only = argc > 2 ? argv[2] : "";

  // 1. Gaps between verses: surah 78, part 2 (11 verses).
  if (only != "frame") {
    App app;
    if (!make_app(app, *pack, trace)) return 1;
    enter(app, 78, 2, 6);
    run_until(
        app, [&] { return app.root->state().AlAeh == 1000; }, 120000);
    app.runtime.reset();
    app.backend.reset();  // closes the device, flushing the file
    std::vector<double> gaps = gaps_ms(raw, platform::kMixRate);
    fs::remove(raw);
    std::sort(gaps.begin(), gaps.end());
    if (gaps.empty()) {
      std::printf("verse gaps: none found (gapless)\n");
    } else {
      std::printf(
          "verse gaps (%zu): median %.2f ms, max %.2f ms, min %.2f ms; one buffer is "
          "%.2f ms\n",
          gaps.size(), gaps[gaps.size() / 2], gaps.back(), gaps.front(),
          512 * 1000.0 / platform::kMixRate);
    }
  }

  // 2. One frame of surah 78 with 14 gifts, the picture and the stars.
  if (only != "gaps") {
    App app;
    if (!make_app(app, *pack, trace)) return 1;
    enter(app, 78, 1, 6);
    app.runtime->turn();
    auto& s = app.root->state();
    app.runtime->stage().deliver([&] {
      platform::Node* screen = app.runtime->stage().screen();
      for (size_t i = s.ArrayGift.size(); i < 14 && i < s.pos_GiftX.size(); ++i) {
        auto gift = app.runtime->services().layouts.make_clip("G07800" + std::to_string(1 + i % 4));
        gift->start(1, true);
        gift->set_position(s.pos_GiftX[i], s.pos_GiftY[i]);
        screen->add_child(gift);
      }
      auto stars = app.runtime->services().layouts.make_clip("GroupStars", "groupstars");
      stars->start(1, true);
      stars->set_position(s.X[0], s.Y[0]);
      screen->add_child(stars);
    });
    for (int i = 0; i < 30; ++i) app.backend->present(app.runtime->stage());  // warm the caches
    const int frames = 300;
    const double before = cpu_ms();
    for (int i = 0; i < frames; ++i) {
      app.runtime->stage().deliver([&] { app.runtime->stage().tick(); });
      app.backend->present(app.runtime->stage());
    }
    std::printf(
        "surah 78 frame (14 gifts, picture, stars; software renderer, 850x480): %.3f ms "
        "CPU per frame\n",
        (cpu_ms() - before) / frames);
  }
  return 0;
}
