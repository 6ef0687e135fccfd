#pragma once

// The whole app on the headless backend over the real pack, driven from the test the way the
// automation driver drives it: pointer input is handled in loop turns that run no tick, and only
// ticks() moves time. The store is in memory (kept across restart()) or, with a data folder, in
// files there, so that a new fixture over the same folder is the app's next launch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/headless_app.h"

namespace lumisa::testing {

class IndexApp : public HeadlessApp {
 public:
  explicit IndexApp(std::optional<std::filesystem::path> data_dir = std::nullopt,
                    const std::function<void(platform::RunOptions&)>& configure = {})
      : HeadlessApp(std::nullopt, LUMISA_TEST_PACK, data_dir, "none", configure) {
    if (!runtime().start()) throw std::runtime_error("the app did not start");
  }

  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      const uint64_t before = runtime().tick_count();
      while (runtime().tick_count() == before) {
        // A run that has ended ticks no more: fail rather than wait for it for ever.
        if (runtime().quit_requested()) throw std::runtime_error("the app has quit");
        backend().wait_until(runtime().next_tick_ms());
        runtime().turn();
      }
    }
  }
  // Launch, the title's start button, and the index's set-up.
  void to_index() {
    ticks(2);
    tap("button_Start");
    ticks(1);
  }
  void restart() { ASSERT_TRUE(runtime().restart()); }

  void press(platform::Point p) { input(platform::InputKind::Press, p); }
  void move(platform::Point p) { input(platform::InputKind::Move, p); }
  void release(platform::Point p) { input(platform::InputKind::Release, p); }
  void tap(platform::Point p) {
    press(p);
    release(p);
  }
  void tap(std::string_view control) { tap(centre(control)); }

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

 private:
  // Each event is handled in a turn that runs no tick, as the automation driver's are.
  void input(platform::InputKind kind, platform::Point p) {
    inject(kind, p);
    runtime().turn(/*tick_when_due=*/false);
  }
};

}  // namespace lumisa::testing
