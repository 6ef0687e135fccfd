#pragma once

// A whole app run on the headless backend over the real pack, driven from the test: the root is
// the app's own, time is fake and moves only when the test turns the loop. The store is in memory
// or, with a data folder, in files there; a new fixture over the same folder is the app's next
// launch.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/surah_catalogue.h"
#include "tests/support/headless_app.h"

namespace lumisa::testing {

// A run over a data folder or with other settings: `data_dir` is the app's data folder (the
// store's files and the reciters imported there), and `configure` changes the run options before
// the app is made.
struct AppSetup {
  uint64_t seed = 1;
  std::optional<std::filesystem::path> data_dir;
  std::function<void(platform::RunOptions&)> configure;
  std::string ads = "none";  // the advertising extension, as --ads names it
};

class AppFixture : public HeadlessApp {
 public:
  explicit AppFixture(uint64_t seed = 1, const std::filesystem::path& pack = LUMISA_TEST_PACK,
                      const std::string& ads = "none")
      : HeadlessApp(seed, pack, std::nullopt, ads) {
    start();
  }
  explicit AppFixture(const AppSetup& setup)
      : HeadlessApp(setup.seed, LUMISA_TEST_PACK, setup.data_dir, setup.ads,
                    [&setup](platform::RunOptions& o) {
                      if (setup.configure) setup.configure(o);
                      if (setup.data_dir) o.settings.data_dir = setup.data_dir;
                    }) {
    start();
  }

  void turns(int n) {
    for (int i = 0; i < n; ++i) {
      backend().wait_until(runtime().next_tick_ms());
      runtime().turn();
    }
  }
  // Moves fake time on without turning the loop: sounds that end meanwhile have their completion
  // waiting for the next turn.
  void advance_time_ms(double ms) { backend().wait_until(backend().now_ms() + ms); }

  // Runs the loop until the sound playing now has completed (bounded): its completion handler,
  // which may start the next verse, has run by then.
  void finish_verse() {
    const platform::Channel playing = state().recitation_channel;
    for (int i = 0; i < 30 * 120 && playing.live(); ++i) turns(1);
  }
  // Runs verses until the part is finished (verse_index 1000) or `max_verses` have completed.
  void finish_part(int max_verses = 20) {
    for (int i = 0; i < max_verses && state().verse_index != 1000; ++i) finish_verse();
  }

  // The selection the index would set for a part button (or a surah without parts), then the
  // surah screen, as a tap on the index does.
  void enter(int surah, int part) {
    const auto* entry = catalogue::SurahCatalogue::find(surah);
    stage().deliver([&] {
      state().surah = surah;
      state().part = part;
      if (entry && entry->has_parts()) state().part_count = entry->part_count;
      state().verse_index = part == 1 ? 0 : 1;
      root().show_surah_entry({surah, part, entry && entry->has_parts() ? entry->part_count : 1});
    });
    turns(1);
  }

  void press(platform::Point p) { input(platform::InputKind::Press, p); }
  void release(platform::Point p) { input(platform::InputKind::Release, p); }
  void move(platform::Point p) { input(platform::InputKind::Move, p); }
  void tap(platform::Point p) {
    press(p);
    release(p);
  }
  void tap(std::string_view name) {
    ASSERT_NE(control(name), nullptr) << name;
    tap(centre(name));
  }
  // The parental gate's card, over everything on the stage.
  platform::Node* on_gate(std::string_view name) { return stage().overlay().find(name); }
  void tap_on_gate(std::string_view name) {
    platform::Node* node = on_gate(name);
    ASSERT_NE(node, nullptr) << name << " on the gate";
    const platform::Rect r = node->stage_bounds();
    tap(platform::Point{r.x + r.w / 2, r.y + r.h / 2});
  }
  // Types `digits` on the gate's keypad, as the grown-up does.
  void type_on_gate(std::string_view digits) {
    for (char d : digits) tap_on_gate(std::string("gateKey") + d);
  }
  void tap_gift(int index) {
    auto p = root().gift_point(index);
    ASSERT_TRUE(p.has_value());
    press(*p);
    release(*p);
  }

  bool on_screen(const std::shared_ptr<platform::Node>& node) {
    return node && node->parent() == stage().screen();
  }
  // The gifts of gift_list that are on the screen.
  int gifts_on_screen() {
    int n = 0;
    for (const auto& g : state().gift_list) n += on_screen(g->clip) ? 1 : 0;
    return n;
  }
  // Length of a packaged sound as the pack lists it (ms).
  double sound_ms(std::string_view name) {
    const auto* info = services().pack.sound(name);
    return info ? info->ms : -1;
  }
  // Width of a packaged picture as the pack lists it (design units).
  double image_width(std::string_view name) {
    const auto* info = services().pack.image(name);
    return info ? info->w : -1;
  }

 private:
  void start() {
    runtime().start();
    turns(2);
  }
  // Each event is handled in a turn of its own, which ticks when a tick is due.
  void input(platform::InputKind kind, platform::Point p) {
    inject(kind, p);
    turns(1);
  }
};

}  // namespace lumisa::testing
