// Verse after verse without a gap, on fake time: each verse starts on the instant the one before
// it ends, while the app still hears of the end first and plays the next verse itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/app_fixture.h"

namespace lumisa::testing {
namespace {

// Where the verse playing now started, on the fake clock.
double started_at(AppFixture& app) {
  return app.backend().now_ms() - app.state().recitation_channel.position();
}

TEST(GaplessRecitation, EachVerseStartsWhereTheOneBeforeEnded) {
  AppFixture app;
  app.enter(78, 2);
  std::vector<std::string> played;
  std::vector<double> starts;
  while (app.state().verse_index != 1000 && played.size() < 20) {
    played.push_back(app.state().recitation_channel.sound_name());
    starts.push_back(started_at(app));
    app.finish_verse();
  }
  ASSERT_EQ(played.size(), 11u);  // verses 6 to 16
  for (size_t i = 0; i + 1 < played.size(); ++i) {
    SCOPED_TRACE(played[i]);
    const platform::SoundInfo* info = app.runtime().services().pack.sound(played[i]);
    ASSERT_NE(info, nullptr);
    // Within one frame at 48 kHz; the tick grid is 33 ms.
    EXPECT_NEAR(starts[i + 1] - starts[i], info->ms, 1000.0 / 48000);
  }
  // The app hears of each end first, then plays the next verse, as without the follow-on.
  const std::vector<std::string> lines = AppFixture::starting_with(app.take_trace(), "sound-");
  const auto at = std::find(lines.begin(), lines.end(), "sound-complete _078006");
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, 3);
  EXPECT_EQ(*(at + 1), "sound-stop-all");
  EXPECT_EQ(*(at + 2), "sound-play _078007 0");
}

// Under --repeat 3 each verse is heard three times, every hearing running on from the one before
// on its last sample, and the next verse runs on from the third hearing: the follow-on to the
// next verse belongs to the last hearing alone.
TEST(GaplessRecitation, RepeatedHearingsAndTheNextVerseRunOnWithoutAGap) {
  AppSetup setup;
  setup.configure = [](platform::RunOptions& o) { o.settings.repeat = 3; };
  AppFixture app(setup);
  app.enter(78, 2);
  std::vector<std::string> played;
  std::vector<double> starts;
  while (played.size() < 7) {
    played.push_back(app.state().recitation_channel.sound_name());
    starts.push_back(started_at(app));
    app.finish_verse();
  }
  EXPECT_EQ(played, (std::vector<std::string>{"_078006", "_078006", "_078006", "_078007", "_078007",
                                              "_078007", "_078008"}));
  for (size_t i = 0; i + 1 < played.size(); ++i) {
    SCOPED_TRACE(std::to_string(i) + ": " + played[i] + " to " + played[i + 1]);
    EXPECT_NEAR(starts[i + 1] - starts[i], app.sound_ms(played[i]), 1000.0 / 48000);
  }
}

// A verse marked as played alone once its play is over (as book mode does, in the event that
// played it) leads on to nothing, so nothing of the next verse is mixed on after it; where the
// part goes on, the next verse is already playing by the time the app hears of the end.
TEST(GaplessRecitation, OnlyAVerseThatLeadsOnHasTheNextOneFollowing) {
  for (const bool alone : {true, false}) {
    SCOPED_TRACE(alone ? "played alone" : "leads on");
    AppFixture app;
    app.stage().deliver([&] {
      app.state().surah = 78;
      app.state().part = 2;
      app.state().part_count = 6;
      app.state().verse_index = 1;
      app.root().show_surah_entry({78, 2, 6});
    });
    if (alone) app.stage().deliver([&] { app.state().verse_index = 1000; });
    app.turns(1);
    ASSERT_EQ(app.state().recitation_channel.sound_name(), "_078006");
    app.advance_time_ms(app.runtime().services().pack.sound("_078006")->ms);
    EXPECT_EQ(app.backend().fake_audio().voices(), alone ? 0u : 1u);
  }
}

}  // namespace
}  // namespace lumisa::testing
