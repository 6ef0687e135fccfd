// Adverts through the app's root, read off the `ad` trace of the scriptable extension.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/clip.h"
#include "platform/scene/text_field.h"
#include "platform/services/ads_fake.h"
#include "tests/support/app_fixture.h"

namespace lumisa {
namespace {

using testing::AppFixture;
using Lines = std::vector<std::string>;

// Compared as a whole line, so both spaces after "log" count.
constexpr const char* kNoAd = "log  no ad present to change visibility of!";
// Starts with a space so that it can be appended straight to "ad banner.load" or "ad
// interstitial.load".
constexpr const char* kTagged = " child-directed=true under-age=true";

// The lines of `lines` that start with one of the prefixes, in order.
Lines only(const Lines& lines, std::initializer_list<std::string_view> prefixes) {
  Lines out;
  for (const auto& l : lines)
    for (std::string_view p : prefixes)
      if (l.rfind(p, 0) == 0) {
        out.push_back(l);
        // Stops at the first prefix that matches, so a line that fits two prefixes is still copied
        // once and the counts stay right.
        break;
      }
  return out;
}

// A line that isn't found gives lines.size(), which sorts after every real index. An EXPECT_LT
// with the result on its left therefore fails for a missing line too, provided the right side is a
// real index.
size_t index_of(const Lines& lines, std::string_view line, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return lines.size();
}

class Adverts : public AppFixture {
 public:
  // The ads argument picks the advert service: the scriptable one by default, or "demo" for the
  // placeholders.
  explicit Adverts(const std::string& ads = "test") : AppFixture(1, LUMISA_TEST_PACK, ads) {}
  // Dereferences the pointer without a check, so call it only where the runtime was started with
  // the scriptable adverts. The demo test stays away from it.
  platform::FakeAds& fake() { return *runtime().fake_ads(); }
  // Null when the control isn't there or isn't a Clip; a test that can't be sure asserts on it
  // before use.
  platform::Clip* wait_clip() { return dynamic_cast<platform::Clip*>(control("waitPanelS")); }
  // Title → index (the wait clip appears) → back to the title.
  void to_index() {
    tap("button_Start");
    turns(1);
  }
  void back_to_title() {
    tap("button_Return");
    turns(2);  // start-up, then the title state on the next tick
  }
};

// Start-up runs in three steps: the guarded set-up from is_supported to banner.show, then hiding
// the banner, then asking for a full-screen advert. The title state hides the banner once more.
TEST(AdvertSetUp, CallsInOrderAndBothTagsOnEveryLoad) {
  Adverts app;
  const Lines lines = only(app.take_trace(), {"ad ", "log ", "enter "});
  const Lines expected{"enter TitleScreen startup",
                       "ad is_supported",
                       "ad is_network_supported",
                       "ad set_up",
                       "ad get_request_configuration",
                       "ad set_request_configuration",
                       "ad initialise",
                       "ad create_banner_view",
                       "ad banner.set_ad_unit_id",
                       "ad banner.set_size",
                       "ad banner.set_placement",
                       "ad build_default_request",
                       std::string("ad banner.load") + kTagged,
                       "ad banner.show",
                       "ad banner.hide",
                       "log loadInterstitial",
                       "ad is_supported",
                       "ad interstitials_supported",
                       "ad create_interstitial",
                       "ad interstitial.set_ad_unit_id",
                       "ad interstitial.set_handlers",
                       "ad build_default_request",
                       std::string("ad interstitial.load") + kTagged,
                       "enter TitleScreen title",
                       "ad banner.hide"};
  // Equality over the filtered lines also catches a call that is added, repeated or moved, not
  // just one that is lost. A deliberate change to the set-up has to be copied into the list above.
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(app.fake().banners().size(), 1u);
  const auto& view = *app.fake().banners()[0];
  EXPECT_EQ(view.unit_id, app.services().settings.banner_unit_id);
  EXPECT_EQ(view.size, platform::BannerSize::Standard);
  EXPECT_EQ(view.placement, platform::BannerPlacement::BottomCenter);
  EXPECT_FALSE(view.visible);
  ASSERT_EQ(app.fake().interstitials_made().size(), 1u);
  EXPECT_EQ(app.fake().interstitials_made()[0]->unit_id,
            app.services().settings.interstitial_unit_id);
  EXPECT_TRUE(app.fake().configuration.tag_child_directed);
  EXPECT_TRUE(app.fake().configuration.tag_under_age_of_consent);
}

// The two kinds of advert are treated differently. A new set-up makes another banner view, so
// there are two after one return, while the interstitial made at start-up is kept and only asked
// to load again.
TEST(AdvertSetUp, EachReturnToTheTitleSetsUpAgainAndKeepsTheOneFullScreenAdvert) {
  Adverts app;
  app.take_trace();
  app.to_index();
  app.back_to_title();
  const Lines lines = only(app.take_trace(), {"ad "});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ad set_up"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ad initialise"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ad create_interstitial"), 0);
  EXPECT_TRUE(AppFixture::contains(lines, std::string("ad interstitial.load") + kTagged));
  EXPECT_EQ(app.fake().banners().size(), 2u);
  EXPECT_EQ(app.fake().interstitials_made().size(), 1u);
}

// An error at a step of the guarded part ends that part with its text in the log; hiding the
// banner and asking for a full-screen advert still happen.
class GuardedStep : public ::testing::TestWithParam<int> {};

// Listed in the order the set-up makes the calls. The test relies on that order, because it
// expects the entries after the failing one to be absent from the trace.
const std::vector<std::string> kGuarded{"is_supported",
                                        "is_network_supported",
                                        "set_up",
                                        "get_request_configuration",
                                        "set_request_configuration",
                                        "initialise",
                                        "create_banner_view"};

TEST_P(GuardedStep, ErrorEndsTheGuardAndStepsTwoAndThreeStillRun) {
  const size_t failing = static_cast<size_t>(GetParam());
  const std::string call = kGuarded[failing];
  Adverts app;
  // Empties the trace of the first set-up, so the searches below find the calls of the second one,
  // which runs with the failure in place.
  app.take_trace();
  app.fake().failing.insert(call);
  app.stage().deliver([&] { app.root().show_title_startup(); });
  app.turns(2);
  const Lines lines = app.take_trace();
  const size_t at = index_of(lines, "ad " + call);
  ASSERT_LT(at, lines.size());
  const size_t error = index_of(lines, "log " + call + " failed", at);
  ASSERT_LT(error, lines.size()) << "the error's text is logged";
  const size_t load = index_of(lines, "log loadInterstitial", error);
  ASSERT_LT(load, lines.size()) << "step 3 runs";
  // Load is known to be a real index here, so a missing hide, which gives lines.size(), fails this
  // check as well.
  EXPECT_LT(index_of(lines, "ad banner.hide", error), load) << "step 2 runs";
  // With set_up failing (index 2), entries 3 to 6, from get_request_configuration to
  // create_banner_view, must not appear between the failed call and the log line that opens step
  // 3.
  for (size_t later = failing + 1; later < kGuarded.size(); ++later)
    for (size_t i = at + 1; i < load; ++i) EXPECT_NE(lines[i], "ad " + kGuarded[later]);
  EXPECT_FALSE(app.quit_requested());
  EXPECT_NE(app.control("button_Start"), nullptr);
}

// Range leaves out its end, so this gives 0 to 6, one for each of the seven entries in kGuarded. A
// step added to that list needs a larger end here, or it goes untested.
INSTANTIATE_TEST_SUITE_P(EveryStep, GuardedStep, ::testing::Range(0, 7));

TEST(AdvertSetUp, NoFullScreenAdvertIsAskedForWithoutTheTags) {
  Adverts app;
  app.take_trace();
  // As if the tags had never reached the extension: the set-up fails before they do.
  app.state().ad_request_settings.reset();
  // The second set-up would otherwise fill in the settings that were just reset.
  app.fake().failing.insert("set_request_configuration");
  app.stage().deliver([&] { app.root().show_title_startup(); });
  app.turns(2);
  const Lines lines = app.take_trace();
  EXPECT_TRUE(AppFixture::contains(lines, "log loadInterstitial"));
  // With a start position of 0, rfind can match only at the beginning of the line, so npos means
  // the line doesn't start with this text.
  for (const auto& l : lines) EXPECT_EQ(l.rfind("ad interstitial.load", 0), std::string::npos);
}

TEST(WaitClip, FirstAppearanceShowsNoFullScreenAdvertEvenWhenOneIsLoaded) {
  Adverts app;
  // Completes the load asked for at start-up. Without it the advert would be missing simply
  // because none was ready, and the test would prove nothing about the first appearance.
  app.fake().finish_loads();
  app.take_trace();
  app.to_index();
  const Lines lines = app.take_trace();
  EXPECT_FALSE(AppFixture::contains(lines, "ad interstitial.show"));
  EXPECT_FALSE(AppFixture::contains(lines, "log showInterstitial"));
  EXPECT_EQ(app.state().advert_wait_state, 1);
  ASSERT_NE(app.wait_clip(), nullptr);
  EXPECT_EQ(app.wait_clip()->label_of(app.wait_clip()->current_state()), "EXitPanelWait");
  // Longer than the 30 turns in which a later appearance reaches its banner state, so a clip that
  // wrongly played on would have shown the banner by now.
  app.turns(40);
  EXPECT_FALSE(AppFixture::contains(app.take_trace(), "ad banner.show"));
}

TEST(WaitClip, LaterAppearanceWithAnAdStopsSoundsShowsItThenTheBannerAtState27) {
  Adverts app;
  app.to_index();
  app.back_to_title();
  // The return to the title has just asked for a load; finishing it means an advert is ready when
  // the index opens for the second time.
  app.fake().finish_loads();
  app.take_trace();
  app.to_index();
  Lines lines = only(app.take_trace(), {"ad ", "log ", "sound-"});
  const size_t show = index_of(lines, "log showInterstitial");
  ASSERT_LT(show, lines.size());
  const size_t stop = index_of(lines, "sound-stop-all", show);
  const size_t shown = index_of(lines, "ad interstitial.show", show);
  // If the stop line is missing, stop is lines.size() and can't be less than shown, so this checks
  // that it is there as well as where it comes.
  EXPECT_LT(stop, shown) << "all sounds stop before the advert shows";
  ASSERT_LT(shown, lines.size());
  EXPECT_FALSE(AppFixture::contains(lines, "ad banner.show"));
  EXPECT_EQ(app.fake().interstitials_made()[0]->shows, 1);

  // Gives the wait clip time to play on to state 27. The banner is absent from the trace before
  // this and must appear exactly once during it.
  app.turns(30);
  lines = app.take_trace();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ad banner.show"), 1);
  EXPECT_EQ(app.wait_clip()->current_state(), 27);
  // The last view is the one made by the return to the title, not the one from start-up.
  EXPECT_TRUE(app.fake().banners().back()->visible);
}

TEST(WaitClip, LaterAppearanceWithoutAnAdAsksForOneAndTheNextCanShowIt) {
  Adverts app;
  app.to_index();
  app.back_to_title();
  app.take_trace();
  app.to_index();  // nothing loaded: ask, show nothing
  Lines lines = app.take_trace();
  EXPECT_FALSE(AppFixture::contains(lines, "ad interstitial.show"));
  EXPECT_TRUE(AppFixture::contains(lines, "log loadInterstitial"));
  EXPECT_TRUE(AppFixture::contains(lines, std::string("ad interstitial.load") + kTagged));
  EXPECT_EQ(app.state().advert_wait_state, 1);
  EXPECT_EQ(app.wait_clip()->label_of(app.wait_clip()->current_state()), "EXitPanelWait");

  app.back_to_title();
  app.fake().finish_loads();
  app.take_trace();
  app.to_index();
  EXPECT_TRUE(AppFixture::contains(app.take_trace(), "ad interstitial.show"));
}

// The exact list shows that the interstitial is reused: a request is built and loaded, with no
// create_interstitial and no new handlers.
TEST(WaitClip, DismissedAsksForTheNextAdvertAtOnce) {
  Adverts app;
  app.to_index();
  app.back_to_title();
  app.fake().finish_loads();
  app.to_index();
  app.take_trace();
  app.fake().dismiss_interstitial();
  app.turns(1);
  const Lines lines = only(app.take_trace(), {"ad "});
  const Lines expected{"ad build_default_request", std::string("ad interstitial.load") + kTagged};
  EXPECT_EQ(lines, expected);
}

TEST(NoAdverts, EveryShowAndHideOnlyWritesTheTextAndTheAppGoesOn) {
  AppFixture app;  // --ads none
  app.tap("button_Start");
  app.turns(1);
  app.tap("button_Return");
  app.turns(2);
  app.tap("button_Start");  // the wait clip's second appearance plays on to its banner state
  app.turns(30);
  app.tap("button_Return");
  app.turns(2);
  app.tap("HELP_B");
  app.turns(1);
  // The trace hasn't been emptied since the app was built, so the count below includes the first
  // set-up and title.
  const Lines lines = app.take_trace();
  for (const auto& l : lines) EXPECT_NE(l.rfind("ad ", 0), 0u) << l;
  // Set-up, title, set-up, title, wait clip's banner, set-up, title, help.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kNoAd), 8);
  EXPECT_TRUE(AppFixture::contains(lines, "log showInterstitial"));
  EXPECT_NE(app.control("H_nextFrame"), nullptr);
}

TEST(LateBanner, ShownOnTheTitleUntilAHidingPlaceAndOnlyTheNewestIsTouched) {
  Adverts app;
  app.fake().banner_at_once = false;
  // Holding the events keeps the new banner view from being reported, so the title state is
  // reached while the view exists but has had no load.
  app.fake().hold_events = true;
  app.stage().deliver([&] { app.root().show_title_startup(); });
  app.turns(2);
  ASSERT_NE(app.control("button_Start"), nullptr) << "the title state's set-up has run";
  ASSERT_EQ(app.fake().banners().size(), 2u);
  const auto first = app.fake().banners()[0];
  const auto second = app.fake().banners()[1];
  EXPECT_EQ(second->loads, 0);
  // Lets the held event through; one turn is then enough for the view to be loaded and shown.
  app.fake().hold_events = false;
  app.turns(1);
  EXPECT_EQ(second->loads, 1);
  EXPECT_TRUE(second->visible) << "delivered late, shown on the title";
  app.turns(10);
  EXPECT_TRUE(second->visible);
  // Whatever the earlier view does now is none of the app's business any more.
  first->visible = true;
  app.tap("HELP_B");
  app.turns(1);
  EXPECT_FALSE(second->visible);
  EXPECT_TRUE(first->visible);
  // Its single load dates from the first set-up; the late event went to the second view only.
  EXPECT_EQ(first->loads, 1);
}

TEST(AdvertErrors, ShowAndHideFailuresAreReportedAndTheAppGoesOn) {
  Adverts app;
  app.take_trace();
  // Replaces the whole set, so these four calls fail and the set-up calls still work. It is set
  // before the first visit to the index, so the return to the title and the second visit both run
  // into the failures.
  app.fake().failing = {"banner.hide", "banner.show", "interstitial.is_loaded",
                        "interstitial.load"};
  app.to_index();
  app.back_to_title();
  app.to_index();
  // Long enough for a wait clip that plays on to reach the state where it shows the banner.
  app.turns(30);
  const Lines lines = app.take_trace();
  EXPECT_TRUE(AppFixture::contains(lines, kNoAd));
  EXPECT_FALSE(app.quit_requested());
  EXPECT_NE(app.control("BL"), nullptr);
}

// The demo placeholders speak the child's language, right to left where it is written so, as
// every other word does: the full-screen advert that the second visit to the index shows.
TEST(DemoAdverts, TheFullScreenPlaceholderIsInTheAppsLanguage) {
  struct Case {
    const char* language;
    const char* words;
    bool rtl;
  } cases[] = {{"en", "\n\n\nFull-screen advert (demo)\n\nTap to close", false},
               {"ar", "\n\n\nإعلان بملء الشاشة (تجريبي)\n\nالمس للإغلاق", true},
               {"id", "\n\n\nIklan layar penuh (demo)\n\nKetuk untuk menutup", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    testing::AppSetup setup;
    setup.ads = "demo";
    // Captures the loop's case by reference, which holds because the app is built and dropped
    // within the same pass.
    setup.configure = [&c](platform::RunOptions& o) { o.settings.language = c.language; };
    AppFixture app(setup);
    app.turns(2);
    // Start, return, start: the second visit is the first that may show a full-screen advert. The
    // two turns after each tap leave time for the demo adverts, which arrive at later polls.
    for (const char* control : {"button_Start", "button_Return", "button_Start"}) {
      app.tap(control);
      app.turns(2);
    }
    // Stays null if the overlay has no child of that name or the child isn't a TextField; the
    // assertion below then stops the test before the pointer is used.
    const platform::TextField* advert = nullptr;
    for (const auto& child : app.stage().overlay().children())
      if (child->name() == "demo_fullscreen")
        advert = dynamic_cast<const platform::TextField*>(child.get());
    ASSERT_NE(advert, nullptr);
    EXPECT_EQ(advert->plain_text(), c.words);
    EXPECT_EQ(advert->right_to_left(), c.rtl);
  }
}

TEST(DemoAdverts, FullScreenAdvertTakesEveryTouchUntilATapClosesIt) {
  Adverts app("demo");
  app.turns(2);  // the demo's banner view and first advert arrive at later polls
  app.to_index();
  app.back_to_title();
  app.turns(2);
  app.to_index();
  app.turns(1);
  // Walks the overlay's children afresh at each call, so the same check serves before and after
  // the tap.
  const auto overlay_has = [&](std::string_view name) {
    for (const auto& child : app.stage().overlay().children())
      if (child->name() == name) return true;
    return false;
  };
  ASSERT_TRUE(overlay_has("demo_fullscreen"));
  // A tap where the index's return button is closes the advert and reaches nothing below.
  const platform::Point back = app.centre("button_Return");
  // Drops the earlier lines, among them the title's start-up from the first return, which would
  // otherwise make the check for "enter TitleScreen startup" fail.
  app.take_trace();
  app.tap(back);
  app.turns(2);
  EXPECT_FALSE(overlay_has("demo_fullscreen"));
  EXPECT_NE(app.control("BL"), nullptr) << "still on the index";
  EXPECT_EQ(app.state().back_key_ignored, 0);
  const Lines lines = app.take_trace();
  // This line would be in the trace if the tap had also reached the return button under the
  // advert.
  EXPECT_FALSE(AppFixture::contains(lines, "enter TitleScreen startup"));
  EXPECT_TRUE(AppFixture::contains(lines, std::string("ad interstitial.load") + kTagged))
      << "dismissed asks for the next";
  // The screen goes on: now the return button works.
  app.tap("button_Return");
  app.turns(1);
  EXPECT_NE(app.control("HELP_B"), nullptr);
}

}  // namespace
}  // namespace lumisa
