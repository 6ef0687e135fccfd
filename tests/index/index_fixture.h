#pragma once

// The whole app on the headless backend over the real pack, driven from the test the way the
// automation driver drives it: pointer input is handled in loop turns that run no tick, and only
// ticks() moves time. The store is in memory (kept across restart()) or, with a data folder, in
// files there, so that a new fixture over the same folder is the app's next launch.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/asset_pack.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "platform/store.h"
#include "platform/trace.h"
#include "shell/root.h"

namespace lumisa::testing {

class IndexApp {
 public:
  explicit IndexApp(std::optional<std::filesystem::path> data_dir = std::nullopt) {
    std::string error;
    pack_ = platform::AssetPack::open(LUMISA_TEST_PACK, error);
    if (!pack_) throw std::runtime_error("test pack: " + error);
    trace_.set_output(&out_);
    backend_ = std::make_unique<platform::HeadlessBackend>(*pack_, trace_);
    if (data_dir)
      stores_ = std::make_unique<platform::FolderStoreProvider>(*data_dir, trace_);
    else
      stores_ = std::make_unique<platform::MemoryStoreProvider>(trace_);
    platform::RunOptions options;
    options.open_links = false;
    runtime_ = std::make_unique<platform::Runtime>(
        *backend_, options,
        [this](platform::Services& services) {
          auto root = std::make_unique<shell::Root>(services);
          root_ = root.get();
          return root;
        },
        *stores_, trace_, *pack_);
    if (!runtime_->start()) throw std::runtime_error("the app did not start");
  }

  shell::Root& root() { return *root_; }
  shell::AppState& state() { return root_->state(); }
  platform::Stage& stage() { return runtime_->stage(); }

  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      const uint64_t before = runtime_->tick_count();
      while (runtime_->tick_count() == before) {
        backend_->wait_until(runtime_->next_tick_ms());
        runtime_->turn();
      }
    }
  }
  // Launch, the title's start button, and the index's set-up.
  void to_index() {
    ticks(2);
    tap("button_Start");
    ticks(1);
  }
  void restart() { ASSERT_TRUE(runtime_->restart()); }

  void press(platform::Point p) { input(platform::InputKind::Press, p); }
  void move(platform::Point p) { input(platform::InputKind::Move, p); }
  void release(platform::Point p) { input(platform::InputKind::Release, p); }
  void tap(platform::Point p) {
    press(p);
    release(p);
  }
  void tap(std::string_view control) { tap(centre(control)); }

  platform::Point centre(std::string_view control) {
    platform::Node* node = stage().screen()->find(control);
    if (!node) {
      ADD_FAILURE() << "no control " << control;
      return {};
    }
    const platform::Rect r = node->stage_bounds();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  platform::Node* control(std::string_view name) { return stage().screen()->find(name); }
  platform::Node& strip() {
    platform::Node* bl = control("BL");
    if (!bl) throw std::runtime_error("no BL on the screen");
    return *bl;
  }
  platform::Clip& clip(std::string_view name) {
    auto* node = dynamic_cast<platform::Clip*>(strip().find(name));
    if (!node) throw std::runtime_error("no clip " + std::string(name));
    return *node;
  }
  // Puts the strip where a clip's centre is in view (tests of selection, not of dragging).
  void bring_into_view(std::string_view clip_name) {
    platform::Node& bl = strip();
    const double clip_x = clip(clip_name).x();
    bl.set_x(std::clamp(425 - clip_x, -75.0, 915.0));
  }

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
  static bool contains(const std::vector<std::string>& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

 private:
  void input(platform::InputKind kind, platform::Point p) {
    platform::InputEvent e;
    e.kind = kind;
    e.point = p;
    backend_->inject(e);
    runtime_->turn(/*tick_when_due=*/false);
  }

  std::unique_ptr<platform::AssetPack> pack_;
  std::ostringstream out_;
  platform::Trace trace_;
  std::unique_ptr<platform::HeadlessBackend> backend_;
  std::unique_ptr<platform::StoreProvider> stores_;
  std::unique_ptr<platform::Runtime> runtime_;
  shell::Root* root_ = nullptr;
};

}  // namespace lumisa::testing
