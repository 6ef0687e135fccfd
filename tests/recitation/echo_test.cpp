// Listen and repeat: after each hearing a silence as long as the recording, for the child to say
// the verse back, then the next hearing or verse; anything that cuts the recitation ends it.

#include <gtest/gtest.h>

#include <string>

#include <vector>
#include "catalogue/layout_table.h"

#include "tests/support/app_fixture.h"
#include "tests/support/temp_dir.h"

namespace lumisa::testing {
namespace {

AppSetup with_echo(int repeat) {
  AppSetup setup;
  setup.configure = [repeat](platform::RunOptions& o) {
    o.settings.echo = true;
    o.settings.repeat = repeat;
  };
  return setup;
}

// What the recitation did and when, on the fake clock.
struct Event {
  std::string line;
  double at_ms;
};

// Turns the loop until a line starting with `last` is written, and gives what was written up to
// then.
std::vector<Event> run_until(AppFixture& app, const std::string& last, int max_turns) {
  std::vector<Event> events;
  bool seen = false;
  for (int i = 0; i < max_turns && !seen; ++i) {
    app.turns(1);
    for (const std::string& line : app.take_trace()) {
      if (line.starts_with("sound-play") || line.starts_with("sound-complete") ||
          line.starts_with("echo-pause"))
        events.push_back({line, app.backend().now_ms()});
      seen = seen || line.starts_with(last);
    }
  }
  return events;
}

TEST(ListenAndRepeat, ASilenceAsLongAsTheVerseFollowsEachHearing) {
  AppFixture app(with_echo(2));
  app.enter(78, 2);
  app.take_trace();
  const double verse_ms = app.runtime().services().pack.sound("_078006")->ms;
  const std::vector<Event> events = run_until(app, "sound-play _078007 0", 30 * 120);
  std::vector<std::string> lines;
  for (const Event& e : events) lines.push_back(e.line.substr(0, e.line.rfind(' ')));
  // Heard, silence, heard again, silence, then the next verse.
  const std::vector<std::string> expected{"sound-complete",     "echo-pause _078006",
                                          "sound-play _078006", "sound-complete",
                                          "echo-pause _078006", "sound-play _078007"};
  ASSERT_EQ(lines, expected);
  // Each silence lasts the verse's own length, to the tick (1/30 s) it ends on.
  for (size_t play : {2u, 5u}) {
    const double silence = events[play].at_ms - events[play - 2].at_ms;
    EXPECT_GE(silence, verse_ms - 1);
    EXPECT_LE(silence, verse_ms + 2 * 1000.0 / 30);
  }
  // The silence in ticks as the trace gives it: the verse's length over 33.3 ms, rounded up.
  const std::string pause = events[1].line;
  const int ticks = std::stoi(pause.substr(pause.rfind(' ') + 1));
  EXPECT_GE(ticks, verse_ms * 30 / 1000);
  EXPECT_LT(ticks, verse_ms * 30 / 1000 + 1);
}

TEST(ListenAndRepeat, AgainDuringTheSilenceStartsThePartWithNothingLeftOver) {
  AppFixture app(with_echo(1));
  app.enter(78, 2);
  app.take_trace();
  ASSERT_FALSE(run_until(app, "echo-pause _078006 ", 30 * 60).empty());
  // Halfway through the silence: the part starts again, and its first hearing ends about half a
  // silence after the cut one would have.
  const int silence_ticks =
      static_cast<int>(app.runtime().services().pack.sound("_078006")->ms * 30 / 1000);
  app.turns(silence_ticks / 2);
  app.tap(catalogue::kAgainButton);
  app.turns(silence_ticks * 3 / 4);
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_078006");
  for (const std::string& line : app.take_trace())
    EXPECT_NE(line, "sound-play _078007 0") << "the cut silence led on";
}

// The first verse's end, and what comes right after it.
std::vector<std::string> after_first_verse(AppFixture& app) {
  app.enter(78, 2);
  app.take_trace();
  std::vector<std::string> lines;
  for (const Event& e : run_until(app, "sound-complete _078006", 30 * 60)) lines.push_back(e.line);
  app.turns(1);
  for (const std::string& line : app.take_trace())
    if (line.starts_with("sound-play") || line.starts_with("echo-pause")) lines.push_back(line);
  return lines;
}

TEST(ListenAndRepeat, IsRememberedAndOffUntilChosen) {
  TempDir data;
  {
    AppSetup setup = with_echo(1);
    setup.data_dir = data.path();
    AppFixture app(setup);
    EXPECT_TRUE(HeadlessApp::contains(app.take_trace(), "store-write preferences echo 1"));
  }
  AppSetup again;
  again.data_dir = data.path();
  AppFixture next_launch(again);
  const std::vector<std::string> remembered = after_first_verse(next_launch);
  ASSERT_GE(remembered.size(), 2u);
  EXPECT_TRUE(remembered[1].starts_with("echo-pause _078006 ")) << remembered[1];

  AppFixture plain;
  const std::vector<std::string> lines = after_first_verse(plain);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "sound-play _078007 0") << "the next verse at once, with no silence";
}

}  // namespace
}  // namespace lumisa::testing
