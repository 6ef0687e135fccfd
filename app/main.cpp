// lumisa: reads the command line, opens the pack, chooses the backend and runs the app, by a
// person (the main loop) or by a script (the automation driver). The only code that knows both
// the platform and the backends.

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_factory.h"
#include "app/app_icon.h"
#include "app/options.h"
#include "app/pack_location.h"
#include "lumisa_settings_defaults.h"
#include "platform/headless/driver.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"
#include "platform/runtime.h"
#include "platform/store.h"
#if LUMISA_HAVE_SDL_BACKEND
#include "platform/sdl/sdl_backend.h"
#endif

namespace fs = std::filesystem;
using namespace lumisa;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitCannotStart = 1;
constexpr int kExitBadUse = 2;

bool has_manifest(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "manifest.json", ec);
}

// Where a pack is looked for when --assets is not given (app/pack_location.h).
std::vector<fs::path> pack_candidates() {
  app::PackSearch search;
  std::error_code ec;
  search.executable = fs::read_symlink("/proc/self/exe", ec);
  search.build_binary_dir = LUMISA_BUILD_BINARY_DIR;
  search.build_pack = LUMISA_BUILD_PACK_DIR;
  search.installed_pack = LUMISA_INSTALLED_PACK_FROM_BINDIR;
  if (const char* xdg = std::getenv("XDG_DATA_DIRS")) search.xdg_data_dirs = xdg;
  return app::pack_candidates(search);
}

std::unique_ptr<platform::AssetPack> open_pack(const app::Options& options) {
  std::string error;
  if (options.assets) {
    auto pack = platform::AssetPack::open(*options.assets, error);
    if (!pack) std::cerr << "lumisa: cannot open the asset pack: " << error << "\n";
    return pack;
  }
  std::string tried;
  const std::vector<fs::path> dirs = pack_candidates();
  for (const fs::path& dir : dirs) {
    if (has_manifest(dir)) {
      auto pack = platform::AssetPack::open(dir, error);
      if (!pack) std::cerr << "lumisa: cannot open the asset pack: " << error << "\n";
      return pack;
    }
    tried += "\n  " + dir.string();
  }
  const bool in_build = dirs.size() == 1 && dirs.front() == fs::path(LUMISA_BUILD_PACK_DIR);
  std::cerr << "lumisa: no asset pack found; looked in:" << tried
            << (in_build ? "\nBuild it (cmake --build)" : "\nInstall it again (cmake --install)")
            << " or give --assets DIR.\n";
  return nullptr;
}

// A person's run: turn the loop until the app quits, presenting about 60 times a second (the
// backend's vsync may already hold each frame; the sleep covers a backend without it).
void run_main_loop(platform::Runtime& runtime, platform::Backend& backend) {
  constexpr double kFrameMs = 1000.0 / 60.0;
  double next_frame = backend.now_ms();
  while (!runtime.quit_requested()) {
    runtime.turn();
    next_frame += kFrameMs;
    const double now = backend.now_ms();
    if (next_frame < now - 4 * kFrameMs) next_frame = now;  // fell behind: do not race
    backend.wait_until(next_frame);
  }
}

int run(const app::Options& options) {
  // The trace first: a script fault goes to it.
  std::ofstream trace_file;
  platform::Trace trace;
  if (options.trace) {
    if (*options.trace == "-") {
      trace.set_output(&std::cout);
    } else {
      trace_file.open(*options.trace, std::ios::out | std::ios::trunc);
      if (!trace_file) {
        std::cerr << "lumisa: cannot write the trace to " << *options.trace << "\n";
        return kExitCannotStart;
      }
      trace.set_output(&trace_file);
    }
  }

  // The whole script is read before anything runs, so a mistake in it costs nothing.
  std::optional<platform::Script> script;
  if (options.script) {
    platform::ScriptFault fault;
    script = platform::load_script(*options.script, fault);
    if (!script) {
      trace.line("error " + fault.describe());
      std::cerr << "lumisa: script " << options.script->string() << ": " << fault.describe()
                << "\n";
      return kExitBadUse;
    }
  }

  auto pack = open_pack(options);
  if (!pack) return kExitCannotStart;
  if (std::string error; !app::check_pack(*pack, error)) {
    std::cerr << "lumisa: the asset pack at " << pack->dir().string() << " is not usable: " << error
              << "\n";
    return kExitCannotStart;
  }

  std::unique_ptr<platform::Backend> backend;
  platform::HeadlessBackend* headless = nullptr;
  if (options.headless) {
    auto made = std::make_unique<platform::HeadlessBackend>(*pack, trace);
    headless = made.get();
    backend = std::move(made);
  } else {
#if LUMISA_HAVE_SDL_BACKEND
    platform::SdlOptions sdl;
    sdl.windowed = options.windowed;
    sdl.software_renderer = options.software_renderer;
    sdl.icon_png = app::app_icon_png();
    std::string error;
    backend = platform::SdlBackend::create(sdl, *pack, trace, error);
    if (!backend) {
      std::cerr << "lumisa: " << error << "\n";
      return kExitCannotStart;
    }
#else
    std::cerr << "lumisa: this build has no real backend; run with --headless --script FILE\n";
    return kExitCannotStart;
#endif
  }

  std::unique_ptr<platform::StoreProvider> stores;
  if (options.data_dir)
    stores = std::make_unique<platform::FolderStoreProvider>(*options.data_dir, trace);
  else if (options.headless)
    stores = std::make_unique<platform::MemoryStoreProvider>(trace);
  else
    stores = std::make_unique<platform::FolderStoreProvider>(
        platform::FolderStoreProvider::default_dir(), trace);

  platform::RunOptions run_options;
  run_options.debug = options.debug;
  run_options.seed = options.seed;
  run_options.ads = std::string(app::ads_name(options.ads));
  // A scripted run never starts a browser; its links are traced as `url` lines.
  run_options.open_links = !options.script;
  if (options.promo_base) run_options.settings.promo_base = *options.promo_base;
  if (options.developer_page) run_options.settings.developer_page = *options.developer_page;

  platform::Runtime runtime(*backend, run_options, app::make_app_factory(), *stores, trace, *pack);
  if (!runtime.start()) {
    std::cerr << "lumisa: the app could not start\n";
    return kExitCannotStart;
  }
  if (!script) {
    run_main_loop(runtime, *backend);
    if (trace.failed()) {
      std::cerr << "lumisa: cannot write the trace to " << *options.trace << "\n";
      return kExitCannotStart;
    }
    return kExitOk;
  }
  platform::Driver driver(runtime, *backend, trace, headless);
  const platform::DriverResult result = driver.run(*script);
  if (result.status != kExitOk)
    std::cerr << "lumisa: script " << options.script->string() << ": " << result.error << "\n";
  return result.status;
}

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::parse_options(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), options,
                          error)) {
    std::cerr << "lumisa: " << error << "\nTry 'lumisa --help' for the options.\n";
    return kExitBadUse;
  }
  if (options.help) {
    std::cout << app::usage();
    return kExitOk;
  }
  if (options.version) {
    std::cout << "lumisa " << LUMISA_VERSION << "\n";
    return kExitOk;
  }
  try {
    return run(options);
  } catch (const std::exception& e) {
    std::cerr << "lumisa: " << e.what() << "\n";
    return kExitCannotStart;
  }
}
