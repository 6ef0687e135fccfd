// The help pages, and the launch's keys and start-ups, through the app's root.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/clip.h"
#include "tests/support/app_fixture.h"

namespace lumisa {
namespace {

using testing::AppFixture;
using testing::HeadlessApp;

// Takes the app through its help pages and its first ticks, with taps and keys sent in and the
// page, the trace and the quit request read back. Help begins on page one, having tapped its way
// in from the title, and reads the page number from the screen clip's current state. The tests
// that must act before the title is up use HeadlessApp and step it by hand: wait until the next
// tick is due, then take a turn.
class Help : public AppFixture {
 public:
  explicit Help(const std::string& ads = "none") : AppFixture(1, LUMISA_TEST_PACK, ads) {
    tap("HELP_B");
    turns(1);
  }
  platform::Clip* help() { return dynamic_cast<platform::Clip*>(stage().screen()); }
  int page() { return help() ? help()->current_state() : 0; }
  void next(int times = 1) {
    for (int i = 0; i < times; ++i) tap("H_nextFrame");
  }
};

struct PagingCase {
  int nexts;
  int page;  // 0: back on the title
};

class HelpPaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(HelpPaging, NextClicksFromPageOne) {
  Help app;
  ASSERT_EQ(app.page(), 1);
  app.next(GetParam().nexts);
  app.turns(2);
  // 0 is only the table's mark for having left the help: page() reads whatever clip is the screen,
  // so the title is recognised by its start button instead.
  if (GetParam().page == 0) {
    EXPECT_NE(app.control("button_Start"), nullptr) << "back on the title";
  } else {
    EXPECT_EQ(app.page(), GetParam().page);
    EXPECT_NE(app.control("H_nextFrame"), nullptr);
  }
}

// From page one, 8 clicks reach page 9, the last, and a ninth leaves the help.
INSTANTIATE_TEST_SUITE_P(Pages, HelpPaging,
                         ::testing::Values(PagingCase{1, 2}, PagingCase{8, 9}, PagingCase{9, 0}));

TEST(HelpPages, PreviousOnPageOneStays) {
  Help app;
  app.take_trace();
  app.tap("H_prevFrame");
  EXPECT_EQ(app.page(), 1);
  EXPECT_FALSE(AppFixture::contains(app.take_trace(), "enter HelpScreen page-1"));
}

TEST(HelpPages, EveryPageIsTracedAndPastTheLastLeadsToTheTitle) {
  Help app;
  app.take_trace();
  app.next(9);
  app.turns(2);
  std::vector<std::string> entered;
  // rfind from position 0 can match only at the start, so this keeps the screen entries and drops
  // the other trace lines.
  for (const auto& l : app.take_trace())
    if (l.rfind("enter ", 0) == 0) entered.push_back(l);
  const std::vector<std::string> expected{
      "enter HelpScreen page-2",   "enter HelpScreen page-3", "enter HelpScreen page-4",
      "enter HelpScreen page-5",   "enter HelpScreen page-6", "enter HelpScreen page-7",
      "enter HelpScreen page-8",   "enter HelpScreen page-9", "enter HelpScreen past-last",
      "enter TitleScreen startup", "enter TitleScreen title"};
  EXPECT_EQ(entered, expected);
}

TEST(HelpPages, BackToPageOneHidesTheBannerAgainAndWiresNoSecondHandler) {
  // Opened with "test" in place of the default "none", since the banner call is looked for in the
  // trace. Two clicks lead to page 3 and two back to page 1, and the banner is hidden once over
  // both.
  Help app("test");
  app.next(2);
  app.take_trace();
  app.tap("H_prevFrame");
  app.tap("H_prevFrame");
  ASSERT_EQ(app.page(), 1);
  const auto lines = app.take_trace();
  EXPECT_TRUE(AppFixture::contains(lines, "enter HelpScreen page-1"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ad banner.hide"), 1);
  EXPECT_EQ(app.state().back_key_ignored, 1);
  app.next();
  // A second handler wired on the return to page one would take this click to page 3.
  EXPECT_EQ(app.page(), 2) << "one click, one page";
}

TEST(HelpPages, ReturnOnALaterPageLeadsToTheTitle) {
  Help app;
  app.next(4);
  app.tap("button_Return4");
  app.turns(2);
  EXPECT_NE(app.control("button_Start"), nullptr);
}

TEST(HelpPages, BackAndMenuKeysDoNothingOnEveryPage) {
  Help app;
  for (int page = 1; page <= 9; ++page) {
    ASSERT_EQ(app.page(), page);
    app.take_trace();
    for (platform::Key key : {platform::Key::Back, platform::Key::Menu}) {
      app.inject_key(key);
      app.turns(1);
    }
    EXPECT_FALSE(app.quit_requested());
    EXPECT_TRUE(app.take_trace().empty()) << "page " << page;
    EXPECT_EQ(app.page(), page);
    // On page 9 another click would leave the help, so the last round stays.
    if (page < 9) app.next();
  }
}

// A back or menu key in the very first turns of a run, before the title state has wired
// anything, is the app's too: it never ends the app.
class LaunchKey : public ::testing::TestWithParam<int> {};

TEST_P(LaunchKey, BackOrMenuAtAnEarlyTickDoesNotEndTheApp) {
  for (platform::Key key : {platform::Key::Back, platform::Key::Menu}) {
    HeadlessApp app(1);
    app.runtime().start();
    // With 0 the key comes straight after start(), before any tick. Each round waits for one due
    // tick and runs it, which the tick count below confirms.
    for (int i = 0; i < GetParam(); ++i) {
      app.backend().wait_until(app.runtime().next_tick_ms());
      app.runtime().turn();
    }
    ASSERT_EQ(app.stage().tick_count(), static_cast<uint64_t>(GetParam()));
    app.inject_key(key);
    app.runtime().turn(false);
    EXPECT_FALSE(app.quit_requested()) << "tick " << GetParam();
    for (int i = 0; i < 3; ++i) {
      app.backend().wait_until(app.runtime().next_tick_ms());
      app.runtime().turn();
    }
    EXPECT_NE(app.control("button_Start"), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Ticks, LaunchKey, ::testing::Values(0, 1, 2));

TEST(Launch, BackKeyDuringTheTitlesStartUpAfterTheIndexDoesNothing) {
  AppFixture app;
  app.tap("button_Start");
  ASSERT_EQ(app.state().back_key_ignored, 0);
  app.take_trace();
  // The return enters the start-up state; back_key_ignored is still the index's until the title
  // state.
  app.press(app.centre("button_Return"));
  app.release(app.centre("button_Return"));
  app.inject_key(platform::Key::Back);
  app.turns(3);
  const auto lines = app.take_trace();
  EXPECT_FALSE(app.quit_requested());
  EXPECT_FALSE(AppFixture::contains(lines, "enter IndexScreen index"));
  EXPECT_NE(app.control("button_Start"), nullptr);
  EXPECT_EQ(app.state().back_key_ignored, 1);
}

TEST(Launch, SecondStartUpBeforeTheFirstTickStillMovesOnIntoTheTitle) {
  HeadlessApp app(1);
  app.runtime().start();  // the first start-up, at launch
  // Called before any tick has run, so two start-ups have been entered when the first tick comes.
  // They must lead to one title between them: startup is traced twice, title once.
  app.stage().deliver([&] { app.root().show_title_startup(); });
  for (int i = 0; i < 3; ++i) {
    app.backend().wait_until(app.runtime().next_tick_ms());
    app.runtime().turn();
  }
  const auto lines = app.take_trace();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "enter TitleScreen startup"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "enter TitleScreen title"), 1);
  EXPECT_NE(app.control("button_Start"), nullptr);
}

}  // namespace
}  // namespace lumisa
