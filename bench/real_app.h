#pragma once

// The whole app on the real backend for a benchmark: a window on the software renderer, the
// sound card (SDL_AUDIODRIVER=disk writes what it plays), a store in memory, and the app's own
// root, started.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/services/runtime.h"
#include "platform/storage/asset_pack.h"
#include "platform/storage/store.h"
#include "shell/root.h"

namespace lumisa::bench {

// Points SDL's disk audio driver at a file of this run's own (offscreen video unless a display
// is asked for), so that a bench reads back what the device played; the file's path.
inline std::filesystem::path write_audio_to_disk(std::string_view run) {
  const std::filesystem::path raw =
      std::filesystem::temp_directory_path() /
      ("lumisa-" + std::string(run) + "-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  return raw;
}

// The left channel of what the device wrote (stereo, 16 bits).
inline std::vector<int16_t> written_left(const std::filesystem::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> left(bytes.size() / 4);
  for (size_t f = 0; f < left.size(); ++f) std::memcpy(&left[f], &bytes[f * 4], 2);
  return left;
}

struct RealApp {
  std::unique_ptr<platform::SdlBackend> backend;
  std::unique_ptr<platform::MemoryStoreProvider> stores;
  std::unique_ptr<platform::Runtime> runtime;
  shell::Root* root = nullptr;
};

// A finger's tap on the centre of a control of the screen shown now, handled at once; false when
// the screen has no such control.
inline bool tap(platform::Runtime& runtime, platform::Backend& backend, const char* control) {
  platform::Node* screen = runtime.stage().screen();
  platform::Node* node = screen ? screen->find(control) : nullptr;
  if (!node) return false;
  const platform::Rect r = node->stage_bounds();
  for (platform::InputKind kind : {platform::InputKind::Press, platform::InputKind::Release}) {
    platform::InputEvent e;
    e.kind = kind;
    e.point = {r.x + r.w / 2, r.y + r.h / 2};
    backend.inject(e);
    runtime.turn(false);
  }
  return true;
}

// False, with a line naming `bench` on stderr, when the backend cannot be made or the app does not
// start. Links are never
// opened; `software` false lets the backend choose the renderer, as the app does. `width` and
// `height`, when set, size the window in pixels (850 x 480 otherwise).
inline bool make_real_app(RealApp& app, platform::AssetPack& pack, platform::Trace& trace,
                          const char* bench, platform::RunOptions run = {}, bool software = true,
                          int width = 0, int height = 0) {
  std::string error;
  platform::SdlOptions options;
  options.windowed = true;
  options.software_renderer = software;
  options.width = width;
  options.height = height;
  app.backend = platform::SdlBackend::create(options, pack, trace, error);
  if (!app.backend) {
    std::fprintf(stderr, "%s: %s\n", bench, error.c_str());
    return false;
  }
  app.stores = std::make_unique<platform::MemoryStoreProvider>(trace);
  run.open_links = false;
  run.tick_at_once_when_input_wakes = true;  // as the app runs without a script
  app.runtime = std::make_unique<platform::Runtime>(
      *app.backend, run,
      [&app](platform::Services& services) {
        auto root = std::make_unique<shell::Root>(services);
        app.root = root.get();
        return root;
      },
      *app.stores, trace, pack);
  if (!app.runtime->start()) {
    std::fprintf(stderr, "%s: the app did not start\n", bench);
    return false;
  }
  return true;
}

}  // namespace lumisa::bench
