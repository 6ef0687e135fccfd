#pragma once

// The whole app on the headless backend over a pack, built for a test: the root is the app's own,
// the trace goes to memory, and time is fake. The store is in memory or, with a data folder, in
// files there. Starting the app and turning its loop are left to the fixture built on this.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/trace.h"
#include "platform/headless/headless_backend.h"
#include "platform/services/runtime.h"
#include "platform/storage/asset_pack.h"
#include "platform/storage/store.h"
#include "shell/root.h"

namespace lumisa::testing {

class HeadlessApp {
 public:
  // Without a seed the run options keep their own.
  // `ads` is the advertising extension, as --ads names it; `configure` may change the run
  // options further (settings) before the app is made.
  explicit HeadlessApp(std::optional<uint64_t> seed = std::nullopt,
                       const std::filesystem::path& pack = LUMISA_TEST_PACK,
                       const std::optional<std::filesystem::path>& data_dir = std::nullopt,
                       const std::string& ads = "none",
                       const std::function<void(platform::RunOptions&)>& configure = {}) {
    std::string error;
    pack_ = platform::AssetPack::open(pack, error);
    if (!pack_) throw std::runtime_error("test pack: " + error);
    trace_.set_output(&out_);
    backend_ = std::make_unique<platform::HeadlessBackend>(*pack_, trace_);
    if (data_dir)
      stores_ = std::make_unique<platform::FolderStoreProvider>(*data_dir, trace_);
    else
      stores_ = std::make_unique<platform::MemoryStoreProvider>(trace_);
    platform::RunOptions options;
    if (seed) options.seed = *seed;
    options.open_links = false;
    // As a scripted run with --parental-gate off, so that tests reach links directly; the gate's
    // own tests turn it back on.
    options.settings.parental_gate = false;
    options.ads = ads;
    if (configure) configure(options);
    runtime_ = std::make_unique<platform::Runtime>(
        *backend_, options,
        [this](platform::Services& services) {
          auto root = std::make_unique<shell::Root>(services);
          root_ = root.get();
          return root;
        },
        *stores_, trace_, *pack_);
  }

  shell::Root& root() { return *root_; }
  state::AppState& state() { return root_->state(); }
  platform::Stage& stage() { return runtime_->stage(); }
  platform::Services& services() { return runtime_->services(); }
  platform::Runtime& runtime() { return *runtime_; }
  platform::HeadlessBackend& backend() { return *backend_; }

  // Trace lines since the last call, without their tick numbers.
  std::vector<std::string> take_trace() {
    std::vector<std::string> lines;
    std::istringstream in(out_.str());
    std::string line;
    while (std::getline(in, line)) {
      const auto space = line.find(' ');
      lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    out_.str("");
    return lines;
  }
  static std::vector<std::string> starting_with(const std::vector<std::string>& lines,
                                                std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  static bool contains(const std::vector<std::string>& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  platform::Node* control(std::string_view name) { return stage().screen()->find(name); }
  // The stage centre of a control on the screen; a missing one fails the test and gives {}.
  platform::Point centre(std::string_view name) {
    platform::Node* node = control(name);
    if (!node) {
      ADD_FAILURE() << "no control " << name;
      return {};
    }
    const platform::Rect r = node->stage_bounds();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  // Hands a pointer event to the backend; it is handled when the loop next turns.
  void inject(platform::InputKind kind, platform::Point p) {
    platform::InputEvent e;
    e.kind = kind;
    e.point = p;
    backend_->inject(e);
  }
  void inject_key(platform::Key key) {
    platform::InputEvent e;
    e.kind = platform::InputKind::Key;
    e.key = key;
    backend_->inject(e);
  }
  bool quit_requested() const { return runtime_->quit_requested(); }

 private:
  std::unique_ptr<platform::AssetPack> pack_;
  std::ostringstream out_;
  platform::Trace trace_;
  std::unique_ptr<platform::HeadlessBackend> backend_;
  std::unique_ptr<platform::StoreProvider> stores_;
  std::unique_ptr<platform::Runtime> runtime_;
  shell::Root* root_ = nullptr;
};

}  // namespace lumisa::testing
