#pragma once

// A whole app run on the headless backend over the real pack, driven from the test: the root is
// the app's own, time is fake and moves only when the test turns the loop.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/asset_pack.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "platform/store.h"
#include "platform/trace.h"
#include "recitation/catalogue/surah_catalogue.h"
#include "shell/root.h"

namespace lumisa::testing {

class AppFixture {
 public:
  explicit AppFixture(uint64_t seed = 1, const std::filesystem::path& pack = LUMISA_TEST_PACK) {
    std::string error;
    pack_ = platform::AssetPack::open(pack, error);
    if (!pack_) throw std::runtime_error("test pack: " + error);
    trace_.set_output(&out_);
    backend_ = std::make_unique<platform::HeadlessBackend>(*pack_, trace_);
    stores_ = std::make_unique<platform::MemoryStoreProvider>(trace_);
    platform::RunOptions options;
    options.seed = seed;
    options.open_links = false;
    runtime_ = std::make_unique<platform::Runtime>(
        *backend_, options,
        [this](platform::Services& services) {
          auto root = std::make_unique<shell::Root>(services);
          root_ = root.get();
          return root;
        },
        *stores_, trace_, *pack_);
    runtime_->start();
    turns(2);
  }

  shell::Root& root() { return *root_; }
  shell::AppState& state() { return root_->state(); }
  platform::Stage& stage() { return runtime_->stage(); }
  platform::Services& services() { return runtime_->services(); }

  void turns(int n) {
    for (int i = 0; i < n; ++i) {
      backend_->wait_until(runtime_->next_tick_ms());
      runtime_->turn();
    }
  }
  // Moves fake time on without turning the loop: sounds that end meanwhile have their completion
  // waiting for the next turn.
  void advance_time_ms(double ms) { backend_->wait_until(backend_->now_ms() + ms); }

  // Runs the loop until the sound playing now has completed (bounded): its completion handler,
  // which may start the next verse, has run by then.
  void finish_verse() {
    const platform::Channel playing = state().mySoundChanel1;
    for (int i = 0; i < 30 * 120 && playing.live(); ++i) turns(1);
  }
  // Runs verses until the part is finished (AlAeh 1000) or `max_verses` have completed.
  void finish_part(int max_verses = 20) {
    for (int i = 0; i < max_verses && state().AlAeh != 1000; ++i) finish_verse();
  }

  // The selection the index would set for a part button (or a surah without parts), then the
  // surah screen, as a tap on the index does.
  void enter(int surah, int part) {
    const auto* entry = catalogue::SurahCatalogue::find(surah);
    stage().deliver([&] {
      state().AlSoura = surah;
      state().part_of_Soura = part;
      if (entry && entry->has_parts()) state().Max_Part = entry->part_count;
      state().AlAeh = part == 1 ? 0 : 1;
      root().show_surah_entry();
    });
    turns(1);
  }

  void press(platform::Point p) { input(platform::InputKind::Press, p); }
  void release(platform::Point p) { input(platform::InputKind::Release, p); }
  void tap(platform::Point p) {
    press(p);
    release(p);
  }
  void tap(std::string_view control) {
    platform::Node* node = stage().screen()->find(control);
    ASSERT_NE(node, nullptr) << control;
    const platform::Rect r = node->stage_bounds();
    tap({r.x + r.w / 2, r.y + r.h / 2});
  }
  void tap_gift(int index) {
    auto p = root().gift_point(index);
    ASSERT_TRUE(p.has_value());
    press(*p);
    release(*p);
  }

  // Trace lines since the last call (without their tick numbers).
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

  platform::Node* control(std::string_view name) { return stage().screen()->find(name); }
  bool on_screen(const std::shared_ptr<platform::Node>& node) {
    return node && node->parent() == stage().screen();
  }

 private:
  void input(platform::InputKind kind, platform::Point p) {
    platform::InputEvent e;
    e.kind = kind;
    e.point = p;
    backend_->inject(e);
    turns(1);
  }

  std::unique_ptr<platform::AssetPack> pack_;
  std::ostringstream out_;
  platform::Trace trace_;
  std::unique_ptr<platform::HeadlessBackend> backend_;
  std::unique_ptr<platform::MemoryStoreProvider> stores_;
  std::unique_ptr<platform::Runtime> runtime_;
  shell::Root* root_ = nullptr;
};

}  // namespace lumisa::testing
