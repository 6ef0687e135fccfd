// The cross-promotion banners: the entry each creation draws, the link a press opens, the one-entry
// banner, the artwork of every entry, and the press as the title screen takes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/random.h"
#include "platform/base/settings.h"
#include "platform/scene/layout.h"
#include "platform/scene/stage.h"
#include "platform/storage/asset_pack.h"
#include "promo/banners.h"
#include "tests/support/app_fixture.h"

namespace lumisa::testing {
namespace {

// Makes banners from the real asset pack under chosen seeds and reads back the entry, picture and
// link of each. BannerBench ties the random source, settings and link sink to the layouts that
// create the banners; RecordedLinks keeps every url it is handed instead of opening it, so a press
// can be checked by what it left there. A banner's current state is its entry number, counted from
// 1, while the store ids form a list counted from 0. The tests on the title and other screens run
// a whole app through AppFixture instead and find the links in its trace.
class RecordedLinks : public state::OutboundLinks {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

// Banners made one at a time on a bare stage over the real pack, with the build's settings.
class BannerBench {
 public:
  // The pack has to be open before the layouts are built, since they take a reference to it.
  // Throwing here ends the test with the pack's own error rather than dereferencing a null pointer
  // on the next step.
  BannerBench() {
    std::string error;
    pack_ = platform::AssetPack::open(LUMISA_TEST_PACK, error);
    if (!pack_) throw std::runtime_error(error);
    layouts_ = std::make_unique<platform::LayoutLibrary>(*pack_, stage_.setups());
    promo::bind_banners(*layouts_, random_, settings_, links_);
  }

  // A new banner made under `seed`, shown, its set-ups run.
  platform::ClipPtr make(const std::string& symbol, uint64_t seed) {
    // Reseeding before each creation makes the entry depend on the seed alone, not on how many
    // banners were made earlier on this bench.
    random_.reseed(seed);
    platform::ClipPtr banner;
    stage_.deliver([&] {
      banner = layouts_->make_clip(symbol);
      if (!banner) return;
      stage_.show_screen(banner);
      banner->start(1, false);
    });
    return banner;
  }
  // Presses the banner's control and lets go far from it; the links opened meanwhile.
  std::vector<std::string> press(const platform::Clip& banner, const std::string& control) {
    // Emptied first, so the result holds the links of this press only. The control must exist in
    // the banner, because the result of find is used unchecked.
    links_.opened.clear();
    const platform::Rect r = banner.find(control)->stage_bounds();
    stage_.deliver([&] { stage_.pointer_press({r.x + r.w / 2, r.y + r.h / 2}); });
    // The release has a delivery of its own and lands away from the control, so a link that waited
    // for a release over the control would be absent from the result.
    stage_.deliver([&] { stage_.pointer_release({800, 470}); });
    return links_.opened;
  }
  // The entry's picture: the one picture the banner shows besides its frame.
  std::string shown_picture(const platform::Clip& banner) const {
    // Looks at direct children only and returns the first visible picture; anything nested in a
    // group is passed over. With none visible the result is empty, which the artwork test rejects.
    for (const auto& child : banner.children())
      if (child->kind() == platform::NodeKind::Picture && child->visible()) return child->asset();
    return {};
  }
  const platform::Settings& settings() const { return settings_; }
  const platform::AssetPack& pack() const { return *pack_; }

 private:
  std::unique_ptr<platform::AssetPack> pack_;
  platform::Stage stage_;
  platform::RandomSource random_;
  platform::Settings settings_ = platform::default_settings();
  RecordedLinks links_;
  // Declared last and therefore destroyed first, while the pack, stage, random source, settings
  // and links it was built with are still alive.
  std::unique_ptr<platform::LayoutLibrary> layouts_;
};

// What one banner symbol should give: the number of entries it draws from, which must also be the
// number of its store ids, and the control that takes the press.
struct BannerCase {
  const char* symbol;
  int entries;
  const char* button;
  double chi_square_limit;  // the 0.1 % point of chi-square with entries - 1 degrees of freedom
};

class BannerTest : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerTest, EveryEntryIsDrawnAboutOnceInNCreations) {
  const BannerCase c = GetParam();
  BannerBench bench;
  constexpr int kPerEntry = 120;
  const int creations = c.entries * kPerEntry;
  std::map<int, int> seen;
  // The seeds are the fixed run 1 to creations, 3480 for the banner of 29 entries, so the outcome
  // is the same on every run and cannot fail by chance now and then.
  for (int seed = 1; seed <= creations; ++seed) {
    const auto banner = bench.make(c.symbol, static_cast<uint64_t>(seed));
    ASSERT_NE(banner, nullptr);
    ASSERT_FALSE(banner->playing());
    ++seen[banner->current_state()];
  }
  // Checked before the sum because the loop below walks only the entries that were seen: one that
  // never came up would add no term to chi_square.
  ASSERT_EQ(static_cast<int>(seen.size()), c.entries) << "every entry appears";
  double chi_square = 0;
  for (const auto& [state, count] : seen) {
    ASSERT_GE(state, 1);
    ASSERT_LE(state, c.entries);
    // An entry seen 132 times instead of 120 has d = 12 and adds 12 * 12 / 120 = 1.2 to the sum.
    const double d = count - kPerEntry;
    chi_square += d * d / kPerEntry;
  }
  EXPECT_LT(chi_square, c.chi_square_limit);
}

TEST_P(BannerTest, APressOpensTheListingPageOfTheEntryShownForEveryEntry) {
  const BannerCase c = GetParam();
  BannerBench bench;
  const auto& ids = *promo::banner_store_ids(bench.settings(), c.symbol);
  ASSERT_EQ(static_cast<int>(ids.size()), c.entries);
  std::set<int> pressed;
  // Seeds are tried until each entry has come up once. The cap of 5000 ends the loop if an entry
  // is never drawn, and the size check after it then fails.
  for (uint64_t seed = 1; static_cast<int>(pressed.size()) < c.entries && seed < 5000; ++seed) {
    const auto banner = bench.make(c.symbol, seed);
    const int k = banner->current_state();
    if (!pressed.insert(k).second) continue;
    const auto opened = bench.press(*banner, c.button);
    ASSERT_EQ(opened.size(), 1u) << "entry " << k;
    // Entry 1 belongs to ids[0], hence k - 1.
    EXPECT_EQ(opened[0], bench.settings().store_page_prefix + ids[static_cast<size_t>(k - 1)])
        << "entry " << k;
    EXPECT_EQ(banner->current_state(), k) << "the banner keeps its entry";
  }
  EXPECT_EQ(static_cast<int>(pressed.size()), c.entries);
  EXPECT_TRUE(pressed.count(1)) << "the first entry included";
}

// The one-entry banner is left out: it would have zero degrees of freedom and no spread to
// measure.
INSTANTIATE_TEST_SUITE_P(Banners, BannerTest,
                         ::testing::Values(BannerCase{"ADRandom1_145", 29, "p1_Button", 56.892},
                                           BannerCase{"ADRandom2_143", 11, "p1_Button", 29.588},
                                           BannerCase{"ADRandom4_147", 10, "p3_Button", 27.877}));

TEST(Banner, TheOneEntryBannerAlwaysShowsAndOpensItsEntry) {
  BannerBench bench;
  for (uint64_t seed : {1u, 2u, 77u, 123456u}) {
    const auto banner = bench.make("ADRandom5_149", seed);
    EXPECT_EQ(banner->current_state(), 1);
    EXPECT_EQ(
        bench.press(*banner, "p3_Button"),
        std::vector<std::string>{bench.settings().store_page_prefix +
                                 bench.settings().banner_store_ids.at("ADRandom5_149").at(0)});
  }
}

TEST(Banner, EachOfTheFiftyOneEntriesHasArtworkOfItsOwn) {
  BannerBench bench;
  // Names and file bytes are collected separately, since two assets with different names could
  // still hold the same image.
  std::set<std::string> assets, contents;
  int entries = 0;
  for (const auto& [symbol, count] :
       std::vector<std::pair<std::string, int>>{{"ADRandom1_145", 29},
                                                {"ADRandom2_143", 11},
                                                {"ADRandom4_147", 10},
                                                {"ADRandom5_149", 1}}) {
    std::set<int> states;
    for (uint64_t seed = 1; static_cast<int>(states.size()) < count && seed < 5000; ++seed) {
      const auto banner = bench.make(symbol, seed);
      if (!states.insert(banner->current_state()).second) continue;
      const std::string asset = bench.shown_picture(*banner);
      ASSERT_FALSE(asset.empty()) << symbol << " entry " << banner->current_state();
      EXPECT_TRUE(assets.insert(asset).second) << asset << " shown by two entries";
      const platform::ImageInfo* image = bench.pack().image(asset);
      ASSERT_NE(image, nullptr) << asset;
      std::ifstream in(image->file, std::ios::binary);
      contents.insert(std::string(std::istreambuf_iterator<char>(in), {}));
      ++entries;
    }
  }
  // 29 + 11 + 10 + 1 = 51. A banner whose seeds ran out before all its entries appeared would
  // leave this short.
  EXPECT_EQ(entries, 51);
  EXPECT_EQ(contents.size(), 51u) << "no two entries share a picture";
}

TEST(Banner, OnTheTitleAPressOpensAtTouchDownAndAReleaseElsewhereCancelsNothing) {
  AppFixture app;
  // Drops the lines written while the app started, so the next call returns only what the press
  // caused.
  app.take_trace();
  app.press(app.centre("banner1/p1_Button"));
  auto urls = AppFixture::starting_with(app.take_trace(), "url ");
  ASSERT_EQ(urls.size(), 1u);
  // rfind with position 0 matches only at the start of the line. The id after the prefix is left
  // open, as it depends on the entry drawn.
  EXPECT_EQ(urls[0].rfind("url " + app.services().settings.store_page_prefix, 0), 0u);
  app.release({425, 200});
  EXPECT_TRUE(AppFixture::starting_with(app.take_trace(), "url").empty());
  EXPECT_NE(app.control("button_Start"), nullptr) << "still on the title";
}

struct PlacedBanner {
  const char* go_to;  // the title's button that leads to the screen, or "" for the title
  const char* control;
};

class PlacedBannerTest : public ::testing::TestWithParam<PlacedBanner> {};

TEST_P(PlacedBannerTest, TheBannersOfTheTitleIndexAndHelpScreensOpenAListingPage) {
  AppFixture app;
  // An empty go_to means the banner is on the title, where the app already stands; otherwise the
  // button is tapped and the loop turned once before the banner is looked up.
  if (*GetParam().go_to) {
    app.tap(GetParam().go_to);
    app.turns(1);
  }
  app.take_trace();
  app.press(app.centre(GetParam().control));
  const auto urls = AppFixture::starting_with(app.take_trace(), "url");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].rfind("url " + app.services().settings.store_page_prefix, 0), 0u) << urls[0];
}

INSTANTIATE_TEST_SUITE_P(Screens, PlacedBannerTest,
                         ::testing::Values(PlacedBanner{"", "banner1/p1_Button"},
                                           PlacedBanner{"", "banner5/p3_Button"},
                                           PlacedBanner{"button_Start", "banner2/p1_Button"},
                                           PlacedBanner{"HELP_B", "banner4/p3_Button"}));

}  // namespace
}  // namespace lumisa::testing
