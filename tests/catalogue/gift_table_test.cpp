// The gift tables: the pools' own listed figures, the pool and slot bounds over every surah and
// part, the placement and turn rows against the catalogue, and the edge cases.
#include "catalogue/gift_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/layout_table.h"
#include "catalogue/surah_catalogue.h"
#include "tests/catalogue/test_support.h"

namespace lumisa::catalogue {
namespace {

namespace names = lumisa::catalogue::test_support;
using names::every_part;

// Gives the row itself, not a copy, and throws where the look-up finds nothing. A wrong number in
// a test's own data thus fails that test with the surah in the message instead of dereferencing
// null.
const GiftTable& table_of(int surah) {
  const GiftTable* table = find_gift_table(surah);
  if (table == nullptr) throw std::logic_error("no gift table for " + std::to_string(surah));
  return *table;
}

// Same contract as table_of, for layouts: callers use the result inside larger expressions, so a
// missing layout has to stop the test here.
const SurahLayout& layout_of(int surah) {
  const SurahLayout* layout = find_layout(surah);
  if (layout == nullptr) throw std::logic_error("no layout for " + std::to_string(surah));
  return *layout;
}

// Being a set, the result drops repeated names. The test of the 79 assets relies on this: a
// repeated id would leave the vector at its size but make the set smaller.
std::set<std::string> gift_asset_names() {
  std::set<std::string> assets;
  for (const GiftId& id : all_gift_ids()) assets.insert(names::gift(id.surah, id.number));
  return assets;
}

// Later features read the tables in constant expressions; keep that possible. (GCC cannot fold
// the look-ups' pointer comparisons when the sanitizers instrument them.)
#if !defined(__SANITIZE_ADDRESS__)
static_assert(SurahCatalogue::part(78, 2)->list_length() == 12);
// Slot and verse index part ways here: index 4 of part 2 takes slot 6, not 4. The EdgeCases test
// expects the same place at run time.
static_assert(find_gift_table(78)->place_of(2, 4) == GiftPlace{6, false});
static_assert(find_gift_table(1)->turn_of(0) == -45);
// Pool positions count from 0, so this is the thirteenth entry, gift number 2 of surah 79.
static_assert(find_gift_table(79)->pool.at(12) == GiftId{79, 2});
#endif

TEST(GiftTableRows, OneRowPerSurahInCatalogueOrder) {
  const auto surahs = SurahCatalogue::surahs();
  // Has to stop the test on a mismatch, because the loop below uses one index for both tables.
  ASSERT_EQ(kGiftTableRows.size(), surahs.size());
  for (std::size_t i = 0; i < surahs.size(); ++i) {
    EXPECT_EQ(kGiftTableRows[i].surah, surahs[i].number);
    // Compares addresses: the look-up must return the row inside kGiftTableRows, not merely an
    // equal one.
    EXPECT_EQ(find_gift_table(surahs[i].number), &kGiftTableRows[i]);
  }
  // The numbers sit at the edges of the table: 0 before surah 1, 2 and 77 at both ends of the gap
  // between surahs 1 and 78, and 115 just past the last surah, 114.
  for (int number : {0, 2, 77, 115}) EXPECT_EQ(find_gift_table(number), nullptr);
}

TEST(GiftTableRows, GiftAssetsAreThe79ListedAndEveryOneIsInSomePool) {
  const std::vector<GiftId> ids = all_gift_ids();
  const std::set<std::string> assets = gift_asset_names();
  EXPECT_EQ(ids.size(), 79u);
  EXPECT_EQ(assets.size(), 79u) << "an asset listed twice";

  std::set<std::string> pooled;
  for (const GiftTable& table : kGiftTableRows) {
    for (const std::string& name : table.pool_names()) {
      EXPECT_TRUE(assets.count(name)) << "surah " << table.surah << " pools " << name;
      pooled.insert(name);
    }
  }
  // The loop has shown that every pooled name is a listed asset; equality adds the other
  // direction, that no listed asset is left out of all pools.
  EXPECT_EQ(pooled, assets);
}

// The listed pool entries and highest verse index against the pools and the catalogue.
TEST(GiftTableRows, PoolLengthAndHighestVerseIndexAreTheListedOnes) {
  for (const GiftTable& table : kGiftTableRows) {
    SCOPED_TRACE(table.surah);
    // The listed figure is held against both forms of the pool, its own length and the expanded
    // list of names, so an error in the expansion shows up as well.
    EXPECT_EQ(table.pool.length(), table.pool_entries_listed);
    EXPECT_EQ(static_cast<int>(table.pool_names().size()), table.pool_entries_listed);
    // The pool is indexed by verse index alone and shared by all parts of the surah, so the part
    // reaching the highest index decides how long it must be.
    int highest = 0;
    for (int part = 1; part <= SurahCatalogue::find(table.surah)->part_count; ++part)
      highest = std::max(highest, SurahCatalogue::part(table.surah, part)->last_index());
    EXPECT_EQ(highest, table.highest_verse_index_listed);
    // Strictly less, since index 0 needs an entry too: surah 1 runs to index 6 and therefore needs
    // its seven entries.
    EXPECT_LT(highest, table.pool.length()) << "a verse index beyond the pool";
  }
}

TEST(GiftTableRows, OpeningGiftPlaceFollowsTheShuffleFlag) {
  // The shuffled surahs are exactly those whose opening-verse gift is mirrored.
  const std::set<int> shuffled_in_text{78, 79, 80, 85, 86, 87, 88, 89, 95, 99, 100, 101, 104};
  // The two sets are filled from separate fields of the row and compared with the same list below,
  // so changing the shuffle flag without the opening place, or the reverse, fails the test.
  std::set<int> shuffled, mirrored;
  for (const GiftTable& table : kGiftTableRows) {
    SCOPED_TRACE(table.surah);
    if (table.shuffled) shuffled.insert(table.surah);
    if (table.opening.place == OpeningPlace::kMirroredSlot0) {
      mirrored.insert(table.surah);
      EXPECT_EQ(table.opening.slot, 0);
    } else if (table.surah == 1) {
      // Slot 7 is the layout's positionBSM.
      EXPECT_EQ(slot_marker_names(layout_of(1)).at(table.opening.slot), "positionBSM");
    } else {
      EXPECT_EQ(table.opening.slot, 0);
      // "In all of them but surah 1 that makes G001001 the opening verse's gift."
      EXPECT_EQ(table.pool_names().front(), "G001001");
    }
  }
  EXPECT_EQ(shuffled, shuffled_in_text);
  EXPECT_EQ(mirrored, shuffled_in_text);
}

TEST(GiftTableRows, ScaleFrontElementAndDebugLineBelongToTheirSurahs) {
  const std::set<int> scaled_down{79, 86, 88, 97, 101, 113};
  for (const GiftTable& table : kGiftTableRows) {
    SCOPED_TRACE(table.surah);
    // Compared without a tolerance, so the row must hold exactly the double that the literal 0.85
    // gives; a scale computed in the table could miss it by rounding.
    EXPECT_EQ(table.scale, scaled_down.count(table.surah) ? 0.85 : 1.0);
    EXPECT_EQ(table.front_element, table.surah == 105 ? "palas" : "");
    // The gift table and the layout table each name this element, and the two have to agree for
    // every surah, including those that have none.
    EXPECT_EQ(table.front_element, layout_of(table.surah).decoration);
    // Only index 1 of part 4 in surahs 84 and 85 may give true. The loops try indexes 0 to 12 in
    // every part, whether or not the part is that long, so a condition that forgets the part or
    // the index is caught.
    const bool writes_yes = table.surah == 84 || table.surah == 85;
    for (int part = 1; part <= SurahCatalogue::find(table.surah)->part_count; ++part)
      for (int v = 0; v <= 12; ++v)
        EXPECT_EQ(table.writes_yes_line(part, v), writes_yes && part == 4 && v == 1);
  }
}

TEST(GiftPlacementRows, EveryRowGivesOneAscendingSlotPerVerseOfAnExistingPart) {
  std::set<std::pair<int, int>> seen;
  for (const PartPlacement& row : kPlacementRows) {
    SCOPED_TRACE(std::to_string(row.surah) + " part " + std::to_string(row.part));
    EXPECT_TRUE(seen.insert({row.surah, row.part}).second) << "listed twice";
    const std::optional<PartEntry> part = SurahCatalogue::part(row.surah, row.part);
    // Ends the whole test at the first unknown part, because the next check reads through the
    // optional.
    ASSERT_TRUE(part) << "no such part in the catalogue";
    EXPECT_EQ(row.slots.size(), part->verses.count());
    EXPECT_TRUE(std::is_sorted(row.slots.begin(), row.slots.end()));
    // adjacent_find sees only equal neighbours. It finds every repeated slot because the slots are
    // sorted, which the check before it establishes; in an unsorted row a repeat could slip
    // through.
    EXPECT_EQ(std::adjacent_find(row.slots.begin(), row.slots.end()), row.slots.end())
        << "two verses in one slot";
  }
}

TEST(GiftTurnRows, TurnOnlyVerseIndexesTheSurahPasses) {
  for (const SurahTurns& row : kTurnRows) {
    SCOPED_TRACE(row.surah);
    // Checked ahead of the loop because table_of would throw for a surah without a gift table.
    ASSERT_NE(find_gift_table(row.surah), nullptr);
    for (const Turn& turn : row.turns) {
      EXPECT_GE(turn.verse_index, 0);
      // A turn names no part, so its bound is the highest index over all parts of the surah.
      EXPECT_LE(turn.verse_index, table_of(row.surah).highest_verse_index_listed);
      // turn_of already answers 0 for an index without a turn, as for index 4 of surah 112, so a
      // row of 0 degrees would say nothing.
      EXPECT_NE(turn.degrees, 0);
    }
  }
}

// Over every part, each verse index passed has a pool entry and a slot below the layout's slot
// count, and the parts of one surah give no two verses one slot.
class GiftsOfEveryPart : public ::testing::TestWithParam<PartEntry> {};

TEST_P(GiftsOfEveryPart, StayWithinThePoolAndTheLayoutsSlots) {
  const PartEntry& part = GetParam();
  const GiftTable& table = table_of(part.surah);
  const SurahLayout& layout = layout_of(part.surah);
  std::set<int> slots;
  // Starts where playback of the part starts: at 0 in part 1, at 1 in later parts, which have no
  // place for the opening verse.
  for (int v = part.start_index(); v <= part.last_index(); ++v) {
    SCOPED_TRACE("verse index " + std::to_string(v));
    EXPECT_TRUE(table.pool.at(v)) << "beyond the pool";
    const std::optional<GiftPlace> place = table.place_of(part.number, v);
    ASSERT_TRUE(place);
    EXPECT_GE(place->slot, 0);
    EXPECT_LT(place->slot, layout.slot_count);
    // Mirrored places stay out of the set. An opening gift mirrored at slot 0 may therefore share
    // that number with a verse's gift without counting as a clash.
    if (!place->mirrored) {
      EXPECT_TRUE(slots.insert(place->slot).second) << "slot taken twice";
    }
  }
  // One step outside the range on either side must give no place. For part 2 the lower step is
  // index 0: the pool has an entry there, but the part never places it.
  EXPECT_FALSE(table.place_of(part.number, part.start_index() - 1));
  EXPECT_FALSE(table.place_of(part.number, part.last_index() + 1));
}

INSTANTIATE_TEST_SUITE_P(AllParts, GiftsOfEveryPart, ::testing::ValuesIn(every_part()),
                         names::part_label<::testing::TestParamInfo<PartEntry>>);

TEST(GiftPlacement, HighestSlotUsedIsTheListedOneAndTheLayoutsLastSlot) {
  for (const GiftTable& table : kGiftTableRows) {
    SCOPED_TRACE(table.surah);
    // Starts below every valid slot, so a surah whose verses gave no slot at all could not pass as
    // one that uses slot 0.
    int highest = -1;
    const SurahEntry& surah = *SurahCatalogue::find(table.surah);
    for (int number = 1; number <= surah.part_count; ++number) {
      // Dereferenced without a check because the loop stays within 1 to part_count, the numbers
      // for which the catalogue has parts.
      const PartEntry part = *surah.part(number);
      for (int v = part.start_index(); v <= part.last_index(); ++v)
        highest = std::max(highest, table.place_of(number, v)->slot);
    }
    EXPECT_EQ(highest, table.highest_slot_listed);
    EXPECT_EQ(table.slot_count_listed, layout_of(table.surah).slot_count);
    // Slots count from 0, so the highest one used must be one less than the count. A layout with a
    // spare slot at the end fails here, though every gift would still fit.
    EXPECT_EQ(highest, table.slot_count_listed - 1) << "the layout's last slot is never used";
  }
}

// Edge cases of gift placement. gift is the asset the unshuffled pool gives, or empty for a
// shuffled pool, whose draw is make_gift's behaviour and not the table's.
struct GiftCase {
  const char* what;
  int surah;
  int part;
  int verse_index;
  // The slot first, then whether the gift is mirrored.
  GiftPlace place;
  // In degrees, with the sign giving the direction; 0 where the surah has no turn for this index.
  double turn;
  const char* gift;
};

TEST(GiftPlacement, EdgeCases) {
  const GiftCase cases[] = {
      {"78/2: index 3 in slot 3", 78, 2, 3, {3, false}, 0, ""},
      {"78/2: index 4 in slot 6 (4 and 5 stay empty)", 78, 2, 4, {6, false}, 0, ""},
      {"78/1: opening gift mirrored out of sight", 78, 1, 0, {0, true}, 0, ""},
      {"104: opening gift mirrored, pool shuffled", 104, 1, 0, {0, true}, 0, ""},
      {"surah 1: opening gift at positionBSM, turned -45", 1, 1, 0, {7, false}, -45, "G001002"},
      {"surah 1: index 6 at slot 6, turned +45", 1, 1, 6, {6, false}, 45, "G001002"},
      {"surah 1: index 3 turned -30", 1, 1, 3, {3, false}, -30, "G001002"},
      {"surah 1: index 2 not turned", 1, 1, 2, {2, false}, 0, "G001002"},
      {"82/1: opening gift in slot 0", 82, 1, 0, {0, false}, 0, "G001001"},
      {"82/3: index 7 gets G082001", 82, 3, 7, {7, false}, 0, "G082001"},
      {"84/4: index 1 (the debug line) in slot 2", 84, 4, 1, {2, false}, 0, "G084001"},
      {"87/3: last index in slot 8", 87, 3, 6, {8, false}, 0, ""},
      {"92: pool order G001001, G083008, G083002, G083003, ...",
       92,
       1,
       4,
       {4, false},
       0,
       "G083001"},
      {"94: the last entries repeat G107007", 94, 1, 8, {8, false}, 0, "G107007"},
      {"97: G113002 three times", 97, 1, 4, {4, false}, 0, "G113002"},
      {"109: index 3 turned -10", 109, 1, 3, {3, false}, -10, "G109001"},
      {"112: index 1 turned +10", 112, 1, 1, {1, false}, 10, "G112001"},
      {"112: index 4 not turned", 112, 1, 4, {4, false}, 0, "G112004"},
  };
  for (const GiftCase& c : cases) {
    SCOPED_TRACE(c.what);
    const GiftTable& table = table_of(c.surah);
    // place_of gives an optional, and an empty one never equals a place, so a missing place fails
    // here without a separate check.
    EXPECT_EQ(table.place_of(c.part, c.verse_index), c.place);
    // Takes no part number: a turn applies to its verse index in whichever part of the surah
    // reaches it.
    EXPECT_EQ(table.turn_of(c.verse_index), c.turn);
    EXPECT_EQ(table.shuffled, std::string(c.gift).empty());
    // The names of a shuffled pool come in listed order, which does not tell which gift an index
    // will draw, so only unshuffled pools are compared by position.
    if (!table.shuffled) {
      EXPECT_EQ(table.pool_names().at(c.verse_index), c.gift);
    }
  }
}

TEST(GiftPools, UnshuffledSurahsGiveTheSameAssetPerIndexInEveryPart) {
  // Surah 1: all seven gifts G001002. Surah 82: indexes 1 to 7 all G082001, in every part.
  EXPECT_EQ(table_of(1).pool_names(), std::vector<std::string>(7, "G001002"));
  const std::vector<std::string> pool82 = table_of(82).pool_names();
  for (int v = 1; v <= 7; ++v) EXPECT_EQ(pool82.at(v), "G082001");
  // Surah 87 and 95 count down from G080012 to G080001.
  const std::vector<std::string> pool87 = table_of(87).pool_names();
  // Counts down while the index counts up: index 0 must be G080012 and index 11 G080001.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(pool87.at(i), names::gift(80, 12 - i));
  EXPECT_EQ(table_of(95).pool_names(), pool87);
  // Surah 104: G001001 is one of the ten shuffled entries.
  const std::vector<std::string> pool104 = table_of(104).pool_names();
  EXPECT_TRUE(table_of(104).shuffled);
  EXPECT_EQ(std::count(pool104.begin(), pool104.end(), "G001001"), 1);
}

}  // namespace
}  // namespace lumisa::catalogue
