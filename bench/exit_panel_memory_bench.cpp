// Memory of the exit panel on the real backend: 200 showings of the index, each with the panel's
// six downloads served from a loopback server and placed, then back to the title. Nothing of a
// panel that is gone (image, transfer, handler) may be kept: the goal is at most 5 MB of resident
// memory grown from the 10th showing to the 200th. Prints figures; never fails on time.
//
//   exit_panel_memory_bench [--showings N] [--pack DIR]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/memory_figures.h"
#include "bench/promo_server_process.h"
#include "bench/real_app.h"
#include "platform/base/trace.h"

namespace {

namespace fs = std::filesystem;
using namespace lumisa;
using Clock = std::chrono::steady_clock;

// The app's loop turned by hand, and the panel as the index shows it.
class App {
 public:
  explicit App(bench::RealApp& app) : app_(app) {}

  platform::Runtime& runtime() { return *app_.runtime; }

  template <typename Done>
  bool turn_until(Done done, double seconds = 10) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      if (done()) return true;
      runtime().turn();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  bool tap(const char* control) { return bench::tap(runtime(), *app_.backend, control); }
  platform::Node* in_panel(const std::string& name) {
    platform::Node* screen = runtime().stage().screen();
    platform::Node* panel = screen ? screen->find("ExitClipe") : nullptr;
    return panel ? panel->find(name) : nullptr;
  }
  bool panel_filled() {
    return in_panel("image1Ax") && in_panel("image2Ax") && in_panel("image3Ax");
  }

 private:
  bench::RealApp& app_;
};

}  // namespace

int main(int argc, char** argv) {
  int showings = 200;
  fs::path pack_dir = LUMISA_BENCH_PACK;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--showings") == 0 && i + 1 < argc)
      showings = std::max(11, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--pack") == 0 && i + 1 < argc)
      pack_dir = argv[++i];
    else {
      std::fprintf(stderr, "usage: exit_panel_memory_bench [--showings N] [--pack DIR]\n");
      return 2;
    }
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

  bench::PromoServerProcess server(LUMISA_PROMO_SAMPLE);
  if (server.base().empty()) return 1;
  const std::string& base = server.base();

  std::string error;
  auto pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) {
    std::fprintf(stderr, "exit_panel_memory_bench: %s\n", error.c_str());
    return 1;
  }
  platform::Trace trace;
  platform::RunOptions run;
  run.settings.promo_base = base;
  bench::RealApp real;
  if (!bench::make_real_app(real, *pack, trace, "exit_panel_memory_bench", run)) return 1;
  App app(real);
  app.turn_until([&] { return app.runtime().tick_count() >= 2; });

  const double at_start = bench::resident_mb();
  double at_ten = 0;
  double heap_at_ten = 0;
  int filled = 0;
  size_t requests = 0;
  const auto began = Clock::now();
  for (int n = 1; n <= showings; ++n) {
    if (!app.tap("button_Start")) {
      std::fprintf(stderr, "exit_panel_memory_bench: no start button at showing %d\n", n);
      return 1;
    }
    if (app.turn_until([&] { return app.panel_filled(); })) ++filled;
    requests += 6;
    app.tap("button_Return");
    app.turn_until([&] { return app.runtime().stage().screen()->find("button_Start") != nullptr; });
    app.turn_until([&] { return false; }, 0.01);
    if (n == 10) {
      at_ten = bench::resident_mb();
      heap_at_ten = bench::heap_in_use_mb();
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  const double at_end = bench::resident_mb();
  const double heap_at_end = bench::heap_in_use_mb();
  std::printf("exit panel memory, real backend, %d showings of the index, six downloads each\n",
              showings);
  std::printf("  showings with all three images placed   %d of %d\n", filled, showings);
  std::printf("  downloads started                       %zu\n", requests);
  std::printf("  resident at the title                   %8.1f MB\n", at_start);
  std::printf("  resident after 10 showings              %8.1f MB\n", at_ten);
  std::printf("  resident after %3d showings             %8.1f MB\n", showings, at_end);
  std::printf("  grown from the 10th to the last         %8.2f MB   (goal at most 5)\n",
              at_end - at_ten);
  std::printf("  heap in use after 10 / after the last    %8.2f / %.2f MB\n", heap_at_ten,
              heap_at_end);
  std::printf("  time                                    %8.1f s\n", seconds);
  return 0;
}
