// At rest the app costs nothing: a still screen presents no frame and lets the loop sleep until
// input, a change is presented once, and ticks slept through are counted as they fell due.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/runtime.h"
#include "tests/support/app_fixture.h"

namespace lumisa {
namespace {

using testing::AppFixture;

struct StillScreen {
  const char* name;
  std::function<void(AppFixture&)> open;
};

class AtRest : public ::testing::TestWithParam<StillScreen> {};

TEST_P(AtRest, AStillScreenPresentsNothingUntilSomethingOnItChanges) {
  AppFixture app;
  GetParam().open(app);
  app.turns(3);  // what the last tap or ending changed has been presented

  const uint64_t frames = app.backend().frames_presented();
  app.turns(60);
  EXPECT_EQ(app.backend().frames_presented(), frames) << "two seconds of a still screen";
  EXPECT_TRUE(std::isinf(app.runtime().next_wake_ms())) << "nothing but input can wake it";

  // One change, one frame, however many ticks follow it.
  app.stage().deliver([&] {
    platform::Node& first = *app.stage().screen()->children().front();
    first.set_x(first.x() + 1);
  });
  app.turns(10);
  EXPECT_EQ(app.backend().frames_presented(), frames + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AtRest,
    ::testing::Values(StillScreen{"title", [](AppFixture&) {}},
                      StillScreen{"help_page",
                                  [](AppFixture& app) {
                                    app.tap("HELP_B");
                                    app.turns(1);
                                  }},
                      StillScreen{"finished_surah",
                                  [](AppFixture& app) {
                                    app.enter(114, 1);
                                    app.finish_part();
                                    app.turns(90);  // the gifts' and stars' animations end
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The index's hint animates: the loop wakes for each tick, and presents at most once a tick.
TEST(AtRest, AnAnimationPresentsAtMostOnceATick) {
  AppFixture app;
  app.tap("button_Start");
  app.turns(3);
  ASSERT_NE(app.control("mainBtn1"), nullptr) << "on the index";
  EXPECT_DOUBLE_EQ(app.runtime().next_wake_ms(), app.runtime().next_tick_ms());
  const uint64_t frames = app.backend().frames_presented();
  app.turns(60);
  const uint64_t drawn = app.backend().frames_presented() - frames;
  EXPECT_GT(drawn, 0u);
  EXPECT_LE(drawn, 60u);
}

// A loop that sleeps through ticks with nothing to run counts them as they fell due, so that
// the input that wakes it is handled at the tick a loop that never slept would have reached.
TEST(AtRest, TicksSleptThroughAreCountedAsTheyFellDue) {
  AppFixture app;
  app.turns(3);
  ASSERT_TRUE(std::isinf(app.runtime().next_wake_ms()));
  const uint64_t ticks = app.runtime().tick_count();
  // Ten ticks fall due (the last a millisecond before the tap), none of them with work.
  app.advance_time_ms(10 * platform::kTickMs + 1);
  app.take_trace();
  app.inject(platform::InputKind::Press, app.centre("HELP_B"));
  app.inject(platform::InputKind::Release, app.centre("HELP_B"));
  app.runtime().count_idle_ticks();
  uint64_t at_tap = 0;
  app.stage().root().on(platform::EventType::Release, "at_tap", [&](const platform::PointerEvent&) {
    at_tap = app.runtime().tick_count();
  });
  app.runtime().turn();
  EXPECT_EQ(at_tap, ticks + 10) << "the tap comes after the ten ticks";
  EXPECT_EQ(app.runtime().tick_count(), ticks + 10) << "and no tick after it in that turn";
  EXPECT_TRUE(AppFixture::contains(app.take_trace(), "enter HelpScreen page-1"));
  app.turns(1);
  EXPECT_EQ(app.runtime().tick_count(), ticks + 11) << "the grid goes on from there";
}

}  // namespace
}  // namespace lumisa
