// A long run of random taps, drags and key presses on the index (seeded, so a failure repeats):
// the app never crashes or quits (an exit panel that opens is closed with its no button), never has
// two sounds playing, and the strip only ever stands inside its drag range, at its default, or at a
// snap position.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "catalogue/selection_table.h"
#include "tests/index/index_fixture.h"

namespace lumisa {
namespace {

using testing::IndexApp;

bool allowed_strip_x(double x, const std::set<double>& snaps) {
  return (x >= -75 && x <= 915) || x == -90 || snaps.count(x) > 0;
}

TEST(IndexSoak, RandomGesturesKeepOneSoundAndTheStripInItsPlaces) {
  std::set<double> snaps;
  for (const auto& row : catalogue::kSelectionRows)
    if (row.snap) snaps.insert(*row.snap);

  IndexApp app;
  app.to_index();
  std::mt19937 rng(20261222);
  std::uniform_real_distribution<double> xs(0, 849), ys(0, 479);
  std::uniform_int_distribution<int> action(0, 9), steps(1, 12), wait(0, 20);
  int on_index = 0;

  for (int i = 0; i < 4000; ++i) {
    platform::Node* screen = app.stage().screen();
    ASSERT_NE(screen, nullptr);
    if (screen->find("BL") == nullptr) {
      // Left the index (a surah was chosen, or the return button led to the title): go back
      // the way a child would, so that the soak stays on the index.
      if (screen->find("button_Return105"))
        app.tap("button_Return105");
      else if (screen->find("button_Return3"))
        app.tap("button_Return3");
      else if (screen->find("button_Start"))
        app.tap("button_Start");
      app.ticks(2);
      continue;
    }
    if (platform::Node* panel = screen->find("ExitClipe"); panel && panel->visible()) {
      // The exit panel (the exit button or the back key opened it): this child stays.
      app.tap("button_No");
      continue;
    }
    ++on_index;
    const platform::Point a{xs(rng), ys(rng)};
    switch (action(rng)) {
      case 0:
      case 1:
      case 2:
      case 3:
        app.tap(a);
        break;
      case 4:
      case 5: {
        const platform::Point b{xs(rng), ys(rng)};
        const int n = steps(rng);
        app.press(a);
        for (int k = 1; k <= n; ++k)
          app.move({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
        app.release(b);
        break;
      }
      case 6:
        app.press(a);
        break;
      case 7:
        app.release(a);
        break;
      case 8: {
        const platform::Key keys[] = {platform::Key::Back, platform::Key::Menu,
                                      platform::Key::Other};
        app.inject_key(keys[i % 3]);
        app.ticks(1);
        break;
      }
      default:
        break;
    }
    app.ticks(wait(rng));
    ASSERT_FALSE(app.quit_requested()) << "step " << i;
    EXPECT_LE(app.runtime().audio().live_channels(), 1u) << "step " << i;
    if (platform::Node* bl = app.stage().screen()->find("BL")) {
      ASSERT_TRUE(allowed_strip_x(bl->x(), snaps)) << "step " << i << ": strip at " << bl->x();
    }
  }
  // The soak must really have been on the index most of the time.
  EXPECT_GT(on_index, 2000);
}

}  // namespace
}  // namespace lumisa
