/*
 * Exercises two in-process advertising back ends, DemoAds and FakeAds, through the calls an app
 * would make. Results that a network would deliver late are queued and handed over by the poll
 * helper, so the tests make a request, check that nothing has arrived, then poll. DemoAds reports
 * what is on screen through two callbacks given at construction, while FakeAds logs its calls and
 * lets the test choose when loads finish and which calls throw.
 */
#include <gtest/gtest.h>

#include "platform/services/ads_demo.h"
#include "platform/services/ads_fake.h"

namespace lumisa::platform {
namespace {

// Runs deliveries on the spot, inside the wrapper that ads.poll calls for them; with a null
// counter they run uncounted.
void poll(AdvertisingExtension& ads, int* deliveries = nullptr) {
  ads.poll([&](const std::function<void()>& fn) {
    if (deliveries) ++*deliveries;
    fn();
  });
}

TEST(DemoAds, BannerArrivesAtTheNextPollAndDrivesThePlaceholder) {
  std::vector<bool> banner;
  DemoAds ads({[&](bool v) { banner.push_back(v); }, nullptr});
  std::shared_ptr<BannerView> view;
  ads.create_banner_view([&](std::shared_ptr<BannerView> v) { view = std::move(v); });
  EXPECT_EQ(view, nullptr);
  poll(ads);
  ASSERT_NE(view, nullptr);
  view->load(AdRequest{});
  view->show();
  view->hide();
  EXPECT_EQ(banner, (std::vector<bool>{true, false}));
}

TEST(DemoAds, FullScreenAdvertShowsDismissesAndReloads) {
  std::vector<bool> full;
  DemoAds ads({nullptr, [&](bool v) { full.push_back(v); }});
  auto ad = ads.create_interstitial();
  std::vector<std::string> events;
  // The handlers are positional: dismissed, shown, failed.
  ad->set_handlers({[&] { events.push_back("dismissed"); }, [&] { events.push_back("shown"); },
                    [&] { events.push_back("failed"); }});

  ad->show();  // nothing loaded
  poll(ads);
  EXPECT_EQ(events, (std::vector<std::string>{"failed"}));
  EXPECT_TRUE(full.empty());

  ad->load(AdRequest{});
  EXPECT_FALSE(ad->is_loaded());  // arrives later, like a network's
  poll(ads);
  EXPECT_TRUE(ad->is_loaded());
  ad->show();
  // Showing uses up the loaded advert at once, before any poll.
  EXPECT_FALSE(ad->is_loaded());
  EXPECT_TRUE(ads.fullscreen_showing());
  EXPECT_EQ(full, (std::vector<bool>{true}));
  ads.dismiss_fullscreen();
  ads.dismiss_fullscreen();  // a second tap on a gone placeholder does nothing
  EXPECT_FALSE(ads.fullscreen_showing());
  EXPECT_EQ(full, (std::vector<bool>{true, false}));
  poll(ads);
  EXPECT_EQ(events, (std::vector<std::string>{"failed", "shown", "dismissed"}));
}

TEST(FakeAds, LogsEveryCallInOrderAndThrowsWhereScripted) {
  FakeAds ads;
  ads.banner_at_once = false;
  // A call named here throws AdError but is still logged, as the list of calls below shows.
  ads.failing = {"initialise"};
  std::shared_ptr<BannerView> view;
  EXPECT_TRUE(ads.is_supported());
  ads.set_up(AdNetwork::AdMob);
  EXPECT_THROW(ads.initialise(), AdError);
  ads.create_banner_view([&](std::shared_ptr<BannerView> v) { view = std::move(v); });
  EXPECT_EQ(view, nullptr);
  int deliveries = 0;
  poll(ads, &deliveries);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(deliveries, 1);
  view->set_ad_unit_id("acct/1");
  view->show();
  EXPECT_EQ(ads.calls(),
            (std::vector<std::string>{"is_supported", "set_up", "initialise", "create_banner_view",
                                      "banner.set_ad_unit_id", "banner.show"}));
  ASSERT_EQ(ads.banners().size(), 1u);
  EXPECT_EQ(ads.banners()[0]->unit_id, "acct/1");
  EXPECT_TRUE(ads.banners()[0]->visible);
}

TEST(FakeAds, InterstitialLoadsWhenToldAndDismissesThroughPoll) {
  FakeAds ads;
  auto ad = ads.create_interstitial();
  int dismissed = 0;
  ad->set_handlers({[&] { ++dismissed; }, nullptr, nullptr});
  ad->load(AdRequest{});
  EXPECT_FALSE(ad->is_loaded());
  ads.finish_loads();
  EXPECT_TRUE(ad->is_loaded());
  ad->show();
  EXPECT_FALSE(ad->is_loaded());
  poll(ads);  // the shown event (no handler)
  ads.dismiss_interstitial();
  // The dismissal is only queued so far; its handler runs inside the next poll.
  EXPECT_EQ(dismissed, 0);
  poll(ads);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(ads.interstitials_made()[0]->shows, 1);
}

}  // namespace
}  // namespace lumisa::platform
