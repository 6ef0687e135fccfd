// The catalogue: its invariants over every surah and part, its worked rows
// and edge cases, and the asset inventory the pack linter uses.
#include "catalogue/surah_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/asset_inventory.h"
#include "tests/catalogue/test_support.h"

namespace lumisa::catalogue {
namespace {

namespace names = lumisa::catalogue::test_support;
using names::every_part;

TEST(SurahCatalogueRows, AreSurah1Then78To114EachChosenByItsIndexButton) {
  const auto surahs = SurahCatalogue::surahs();
  ASSERT_EQ(surahs.size(), 38u);
  for (std::size_t k = 0; k < surahs.size(); ++k) {
    const SurahEntry& row = surahs[k];
    // Row 0 is surah 1 and the rest follow from 78 without a gap: k = 1 gives 78 and k = 37 gives
    // 114.
    const int expected = k == 0 ? 1 : 77 + static_cast<int>(k);
    const std::string button = "mainBtn" + std::to_string(k);
    EXPECT_EQ(row.number, expected);
    EXPECT_EQ(row.index_button, button);
    // Both look-ups must return the address of the row in the table, so results may be compared as
    // pointers.
    EXPECT_EQ(SurahCatalogue::find(expected), &row);
    EXPECT_EQ(SurahCatalogue::find_by_index_button(button), &row);
  }
}

TEST(SurahCatalogueRows, LookUpsGiveNothingOutsideTheTable) {
  // 2 and 77 are the ends of the gap between surahs 1 and 78, and 115 is the first number after
  // the last surah. All three look-ups by number must agree that nothing is there.
  for (int number : {-1, 0, 2, 77, 115, 1000}) {
    EXPECT_EQ(SurahCatalogue::find(number), nullptr) << number;
    EXPECT_FALSE(SurahCatalogue::part(number, 1)) << number;
    EXPECT_FALSE(SurahCatalogue::part_for_lists(number, 1)) << number;
  }
  // Near misses: a missing number, one past the last, a sign, a leading zero, another kind of
  // button, a wrong capital and a trailing space. The look-up has to match the whole name exactly,
  // not parse the digits at its end.
  for (const char* name : {"", "mainBtn", "mainBtn38", "mainBtn-1", "mainBtn01", "btn1sub0",
                           "MainBtn1", "mainBtn1 "}) {
    EXPECT_EQ(SurahCatalogue::find_by_index_button(name), nullptr) << '"' << name << '"';
  }
  for (const SurahEntry& surah : SurahCatalogue::surahs()) {
    // Part numbers count from 1, so 0 and part_count + 1 are the nearest invalid ones on either
    // side.
    EXPECT_FALSE(SurahCatalogue::part(surah.number, 0)) << surah.number;
    EXPECT_FALSE(SurahCatalogue::part(surah.number, surah.part_count + 1)) << surah.number;
  }
}

TEST(SurahCatalogueParts, CoverEverySurahFromVerse1InOrderWithoutGapOrOverlap) {
  for (const SurahEntry& surah : SurahCatalogue::surahs()) {
    SCOPED_TRACE(surah.number);
    ASSERT_GE(surah.part_count, 1);
    // Both bounds stop the test, since the loops below index the fixed array of kMaxParts ranges
    // with part_count.
    ASSERT_LE(surah.part_count, kMaxParts);
    // The verse at which the next part has to begin. In surah 85, part 2 holds verses 10 and 11,
    // so part 3 must start at 12; a higher start would be a gap and a lower one an overlap.
    int next_verse = 1;
    for (int part = 1; part <= surah.part_count; ++part) {
      const VerseRange range = surah.parts[part - 1];
      EXPECT_EQ(range.first, next_verse) << "part " << part;
      EXPECT_GE(range.last, range.first) << "part " << part;
      next_verse = range.last + 1;
    }
    // After the last part, next_verse is one past the end. Part 6 of surah 78 ends at verse 40,
    // leaving 41, and 41 - 1 must be the surah's verse count.
    EXPECT_EQ(next_verse - 1, surah.verse_count) << "the parts end before or after the surah";
    for (int unused = surah.part_count; unused < kMaxParts; ++unused)
      EXPECT_TRUE(surah.parts[unused].empty()) << "a range beyond the surah's parts";
  }
}

TEST(SurahCatalogueParts, TotalAndPerSurahCountsMatchTheStatedFigures) {
  // Follows from the groups below: 4 surahs of 6 parts, 5 of 4, 3 of 3, 6 of 2 and 20 of 1 give 24
  // + 20 + 9 + 12 + 20 = 85.
  EXPECT_EQ(SurahCatalogue::total_parts(), 85);
  EXPECT_EQ(SurahCatalogue::total_verses(), 571);
  EXPECT_EQ(SurahCatalogue::find(1)->verse_count, 7);
  EXPECT_EQ(SurahCatalogue::total_verses() - 7, 564);

  // The tafsir tracks: how many parts (tracks) each surah has.
  const std::map<int, std::vector<int>> surahs_by_part_count = {
      {6, {78, 79, 80, 83}},
      {4, {81, 84, 85, 88, 89}},
      {3, {82, 87, 96}},
      {2, {86, 90, 91, 92, 93, 98}},
      {1, {1,   94,  95,  97,  99,  100, 101, 102, 103, 104,
           105, 106, 107, 108, 109, 110, 111, 112, 113, 114}},
  };
  // Counts the surahs named in the map. Reaching 38, the number of rows in the catalogue, shows
  // that the groups leave none out.
  int covered = 0;
  for (const auto& [part_count, surahs] : surahs_by_part_count) {
    for (int number : surahs) {
      ASSERT_NE(SurahCatalogue::find(number), nullptr) << number;
      EXPECT_EQ(SurahCatalogue::find(number)->part_count, part_count) << number;
      ++covered;
    }
  }
  EXPECT_EQ(covered, 38);

  // The 18 surahs with more than one part are 78 to 93, 96 and 98.
  std::set<int> with_parts;
  for (const SurahEntry& surah : SurahCatalogue::surahs())
    if (surah.has_parts()) with_parts.insert(surah.number);
  // Starts with the two surahs outside the run; the loop adds the sixteen from 78 to 93, which
  // makes eighteen.
  std::set<int> expected{96, 98};
  for (int number = 78; number <= 93; ++number) expected.insert(number);
  EXPECT_EQ(with_parts, expected);
}

// Adds nothing to the base class; it exists so that the tests below run once for each part and
// report each part under its own label.
class EveryPart : public ::testing::TestWithParam<PartEntry> {};

TEST_P(EveryPart, ListsHaveTheRuleLengthAndNameTheSameVerseAtEveryIndex) {
  const PartEntry& part = GetParam();
  const std::vector<std::string> pictures = part.picture_list();
  const std::vector<std::string> recitations = part.recitation_list();
  // Index 0 of each list is the opening verse, so a part has one entry more than its verses: part
  // 2 of surah 78 has 11 verses and 12 entries. In surah 1 the opening verse is its own first
  // verse, and the list stays at 7.
  const std::size_t expected_length =
      part.surah == 1 ? 7u : static_cast<std::size_t>(part.verses.count() + 1);
  // Lengths are settled before the loop, which indexes both lists with one counter.
  ASSERT_EQ(pictures.size(), expected_length);
  ASSERT_EQ(recitations.size(), expected_length);
  EXPECT_EQ(part.list_length(), static_cast<int>(expected_length));

  EXPECT_EQ(pictures[0], "P001001");
  EXPECT_EQ(recitations[0], "_001001");
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // Entry i (i >= 1) is verse first + i - 1; surah 1's entry i is its verse i + 1.
    const int verse = part.surah == 1 ? static_cast<int>(i) + 1
                      : i == 0        ? 1
                                      : part.verses.first + static_cast<int>(i) - 1;
    // The first entry belongs to surah 1 whatever the part's surah is. At index 3 of surah 78,
    // part 2, the expected verse is 6 + 3 - 1 = 8 of surah 78.
    const int surah = i == 0 ? 1 : part.surah;
    EXPECT_EQ(pictures[i], names::picture(surah, verse)) << "index " << i;
    EXPECT_EQ(recitations[i], names::recitation(surah, verse)) << "index " << i;
  }
  // The first index on either side of the list gives an empty result rather than the nearest
  // verse.
  EXPECT_FALSE(part.verse_at(-1));
  EXPECT_FALSE(part.verse_at(part.list_length()));
}

TEST_P(EveryPart, HasExactlyOneTafsirTrackNumberedByThePart) {
  const PartEntry& part = GetParam();
  EXPECT_EQ(part.tafsir_track(), names::track(part.surah, part.number));
}

TEST_P(EveryPart, StartsPlaybackAtIndex0InPart1AndAtIndex1Later) {
  const PartEntry& part = GetParam();
  // Later parts still hold the opening verse at index 0 of their lists; playback merely begins
  // after it.
  EXPECT_EQ(part.start_index(), part.number == 1 ? 0 : 1);
  // A later part must therefore have at least two entries, the opening verse and one of its own.
  EXPECT_LT(part.start_index(), part.list_length());
}

INSTANTIATE_TEST_SUITE_P(AllParts, EveryPart, ::testing::ValuesIn(every_part()),
                         names::part_label<::testing::TestParamInfo<PartEntry>>);

// Worked rows and edge cases of the catalogue, one row each. A row with part 0 checks only what the
// index button chooses.
struct CatalogueCase {
  const char* what;
  const char* button;
  int surah;
  int part_count;
  int part;
  std::vector<std::string> pictures;  // the recitation list is the same with '_' for 'P'
  const char* track;
};

TEST(SurahCatalogueCases, WorkedRowsAndEdgeCases) {
  const CatalogueCase cases[] = {
      {"worked row: surah 78, part 2",
       "mainBtn1",
       78,
       6,
       2,
       {"P001001", "P078006", "P078007", "P078008", "P078009", "P078010", "P078011", "P078012",
        "P078013", "P078014", "P078015", "P078016"},
       "T_078_02"},
      {"worked row: surah 112, one part",
       "mainBtn35",
       112,
       1,
       1,
       {"P001001", "P112001", "P112002", "P112003", "P112004"},
       "T_112_01"},
      {"surah 1: its own 7 verses, index 0 is its first verse",
       "mainBtn0",
       1,
       1,
       1,
       {"P001001", "P001002", "P001003", "P001004", "P001005", "P001006", "P001007"},
       "T_001_01"},
      {"surah 85, part 2 holds two verses",
       "mainBtn8",
       85,
       4,
       2,
       {"P001001", "P085010", "P085011"},
       "T_085_02"},
      {"surah 78, part 6",
       "mainBtn1",
       78,
       6,
       6,
       {"P001001", "P078038", "P078039", "P078040"},
       "T_078_06"},
      {"surah 103, one part of 3 verses",
       "mainBtn26",
       103,
       1,
       1,
       {"P001001", "P103001", "P103002", "P103003"},
       "T_103_01"},
      {"mainBtn16 chooses surah 93, two parts", "mainBtn16", 93, 2, 0, {}, ""},
      {"mainBtn17 chooses surah 94, no sub-menu", "mainBtn17", 94, 1, 0, {}, ""},
      {"mainBtn37 chooses surah 114", "mainBtn37", 114, 1, 0, {}, ""},
  };
  for (const CatalogueCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SurahEntry* chosen = SurahCatalogue::find_by_index_button(c.button);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->number, c.surah);
    EXPECT_EQ(chosen->part_count, c.part_count);
    // Part numbers start at 1, so the look-up below would find nothing for 0; these rows end once
    // the button's choice is checked.
    if (c.part == 0) continue;
    const std::optional<PartEntry> part = SurahCatalogue::part(c.surah, c.part);
    ASSERT_TRUE(part);
    // A copy, because the cases are const. The two lists differ only in the first character, so
    // P078006 becomes _078006.
    std::vector<std::string> recitations = c.pictures;
    for (std::string& name : recitations) name[0] = '_';
    EXPECT_EQ(part->picture_list(), c.pictures);
    EXPECT_EQ(part->recitation_list(), recitations);
    EXPECT_EQ(part->tafsir_track(), c.track);
  }
}

TEST(SurahCatalogueAnchors, ArePosition0ExceptForTheSurahsWithAFixedPoint) {
  const std::map<int, Anchor> fixed_pictures = {{105, at_point(420, 60)}};
  // Kept apart from the pictures because surah 107 fixes only its stars; its picture stays at
  // position0.
  const std::map<int, Anchor> fixed_stars = {{105, at_point(420, 60)}, {107, at_point(300, 100)}};
  // Looks the surah up in the given map and falls back to the position0 marker, so a surah that
  // gains a fixed point without being listed here fails.
  const auto expected = [](const std::map<int, Anchor>& fixed, int surah) {
    const auto found = fixed.find(surah);
    return found == fixed.end() ? at_marker("position0") : found->second;
  };
  for (const SurahEntry& surah : SurahCatalogue::surahs()) {
    SCOPED_TRACE(surah.number);
    EXPECT_EQ(surah.picture_anchor, expected(fixed_pictures, surah.number));
    EXPECT_EQ(surah.stars_anchor, expected(fixed_stars, surah.number));
    EXPECT_EQ(surah.tap_animates_flower, surah.number == 111);
  }
}

TEST(SurahCatalogueLists, ASinglePartSurahHasOneListWhateverPartIsAsked) {
  // A part number left over from an earlier choice still gives the one list.
  EXPECT_EQ(SurahCatalogue::part_for_lists(112, 6)->number, 1);
  EXPECT_EQ(SurahCatalogue::part_for_lists(1, 3)->number, 1);
  // With several parts the number counts: a valid one gives that very part, and the two checks
  // below show that 7 of 6 and 0 give nothing instead of falling back to part 1.
  EXPECT_EQ(SurahCatalogue::part_for_lists(78, 3)->number, 3);
  EXPECT_FALSE(SurahCatalogue::part_for_lists(78, 7));
  EXPECT_FALSE(SurahCatalogue::part_for_lists(86, 0));
}

TEST(AssetInventory, HoldsEveryAssetOnceInTheCountsOfThePackage) {
  const std::vector<AssetEntry> assets = all_assets();
  std::map<AssetKind, int> counts;
  std::set<std::string> distinct;
  for (const AssetEntry& asset : assets) {
    // operator[] starts a new kind at 0, so a kind absent from the inventory reads as 0 below and
    // fails its count.
    ++counts[asset.kind];
    // One set serves all kinds, so a name must be unique across the whole inventory and not only
    // within its kind.
    EXPECT_TRUE(distinct.insert(asset.name).second) << "twice: " << asset.name;
  }
  EXPECT_EQ(counts[AssetKind::kVersePicture], 571);
  EXPECT_EQ(counts[AssetKind::kRecitation], 571);
  EXPECT_EQ(counts[AssetKind::kTafsirTrack], 85);
  EXPECT_EQ(counts[AssetKind::kGift], 79);
  EXPECT_EQ(asset_names_of(AssetKind::kStars), std::vector<std::string>{"GroupStars"});
  EXPECT_EQ(asset_names_of(AssetKind::kSeekBarTrack), std::vector<std::string>{"Track_mc"});
  EXPECT_EQ(asset_names_of(AssetKind::kSeekBarKnob), std::vector<std::string>{"Fader_btn"});
  EXPECT_EQ(asset_names_of(AssetKind::kEffect),
            (std::vector<std::string>{"fx_touch", "fx_gift", "fx_stars", "fx_page", "fx_cheer"}));
  EXPECT_EQ(asset_names_of(AssetKind::kCelebration), std::vector<std::string>{"Celebration"});
  // The 4 are the stars, the seek bar's track and knob, and the celebration; the 5 are the
  // effects. The sum is 1315, so an asset of a kind not checked above would show up here.
  EXPECT_EQ(all_asset_names().size(), 571u + 571u + 85u + 79u + 4u + 5u);
}

TEST(AssetInventory, PicturesRecitationsAndTracksAreExactlyTheOnesTheListsName) {
  // Sets, because the lists repeat names: the opening verse stands at index 0 of every part's list
  // but is one asset.
  std::set<std::string> pictures, recitations, tracks;
  for (const PartEntry& part : every_part()) {
    for (std::string& name : part.picture_list()) pictures.insert(std::move(name));
    for (std::string& name : part.recitation_list()) recitations.insert(std::move(name));
    tracks.insert(part.tafsir_track());
  }
  // Drops order and repeats, so the comparisons below concern only which names occur. Repeats in
  // the inventory are caught by the test above.
  const auto as_set = [](std::vector<std::string> names) {
    return std::set<std::string>(names.begin(), names.end());
  };
  // Equality works in both directions: a picture that no list uses fails just as one that a list
  // names but the inventory lacks. The same holds for recitations and tracks.
  EXPECT_EQ(as_set(asset_names_of(AssetKind::kVersePicture)), pictures);
  EXPECT_EQ(as_set(asset_names_of(AssetKind::kRecitation)), recitations);
  EXPECT_EQ(as_set(asset_names_of(AssetKind::kTafsirTrack)), tracks);
}

}  // namespace
}  // namespace lumisa::catalogue
