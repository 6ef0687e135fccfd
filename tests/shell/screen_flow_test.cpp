// The title screen and the moves between screens, through the app's root.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/app_fixture.h"

namespace lumisa {
namespace {

using testing::AppFixture;

// The fixture's constructor has already run two turns, so the trace holds the whole launch: the
// start-up frame on the first, the title on the second. The full list is compared, so an extra,
// missing or reordered line fails the test.
TEST(Launch, StartUpThenTitleOnTheNextTickWithTheBannerHidden) {
  AppFixture app;  // launched, two turns run
  const auto lines = app.take_trace();
  const std::vector<std::string> expected{"enter TitleScreen startup",
                                          "log  no ad present to change visibility of!",
                                          "log loadInterstitial", "enter TitleScreen title",
                                          "log  no ad present to change visibility of!"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(app.state().back_key_ignored, 1);
  EXPECT_NE(app.control("button_Start"), nullptr);
}

TEST(Title, BackAndMenuKeysAreTheAppsOwnAndDoNothing) {
  AppFixture app;
  app.take_trace();
  // Each key gets a turn of its own, so one cannot hide the other's effect. The empty trace
  // afterwards also means that neither key, nor the ticks between, logged, stored or entered
  // anything.
  for (platform::Key key : {platform::Key::Back, platform::Key::Menu}) {
    app.inject_key(key);
    app.turns(1);
  }
  EXPECT_FALSE(app.quit_requested());
  EXPECT_TRUE(app.take_trace().empty());
  EXPECT_NE(app.control("button_Start"), nullptr);
}

TEST(Title, HelpOpensTheFirstPageAndItsReturnComesBackToTheTitle) {
  AppFixture app;
  app.take_trace();
  app.tap("HELP_B");
  auto lines = app.take_trace();
  EXPECT_TRUE(AppFixture::contains(lines, "enter HelpScreen page-1"));
  EXPECT_EQ(app.state().back_key_ignored, 1);
  app.tap("button_Return4");
  // The tap spends one turn on the press and one on the release, which brings the start-up frame;
  // the title itself follows a tick later, hence one turn more.
  app.turns(1);
  lines = app.take_trace();
  EXPECT_TRUE(AppFixture::contains(lines, "enter TitleScreen startup"));
  EXPECT_TRUE(AppFixture::contains(lines, "enter TitleScreen title"));
  EXPECT_NE(app.control("button_Start"), nullptr);
}

TEST(Title, MoreAppsOpensTheDeveloperPageOnRelease) {
  AppFixture app;
  app.take_trace();
  app.tap("ourApps1");
  const auto urls = AppFixture::starting_with(app.take_trace(), "url ");
  // Asserted, not expected, so that an empty list stops the test before urls[0] is read.
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "url " + app.services().settings.developer_page);
}

TEST(Title, ExitEndsTheAppOnPress) {
  AppFixture app;
  app.take_trace();
  // There is no release here: tap() would also pass if the app quit only when the finger was
  // lifted.
  app.press(app.centre("exit_btn2"));
  EXPECT_TRUE(app.quit_requested());
  EXPECT_TRUE(AppFixture::contains(app.take_trace(), "quit"));
}

TEST(Flow, StartShowsTheIndexWhoseReturnGoesBackToTheTitle) {
  AppFixture app;
  app.take_trace();
  app.tap("button_Start");
  auto lines = app.take_trace();
  EXPECT_TRUE(AppFixture::contains(lines, "enter IndexScreen index"));
  // The index clears the flag that the title and help screens set to 1, and returning to the title
  // must set it again.
  EXPECT_EQ(app.state().back_key_ignored, 0);
  app.tap("button_Return");
  app.turns(1);
  lines = app.take_trace();
  EXPECT_TRUE(AppFixture::contains(lines, "enter TitleScreen startup"));
  EXPECT_EQ(app.state().back_key_ignored, 1);
}

TEST(Flow, LeavingASurahForAnotherMakesFreshPlaceholders) {
  AppFixture app;
  app.enter(112, 1);
  app.finish_part();
  const auto old_picture = app.state().verse_picture;
  // The copied pointer keeps the old stars alive, so the new ones cannot be given the same address
  // and the comparison below is a true test of identity.
  const auto old_stars = app.state().stars;
  app.tap("button_Return3");
  app.enter(113, 1);
  EXPECT_NE(app.state().verse_picture, old_picture);
  EXPECT_NE(app.state().stars, old_stars);
  // on_screen() looks only at the direct parent, so this says that the old stars are not a child
  // of the screen now shown.
  EXPECT_FALSE(app.on_screen(old_stars));
  EXPECT_EQ(app.state().gift_list.size(), 1u);
  EXPECT_EQ(app.state().tafsir_sound_slot, 1);
  EXPECT_TRUE(app.state().tafsir_sounds.empty());
}

}  // namespace
}  // namespace lumisa
