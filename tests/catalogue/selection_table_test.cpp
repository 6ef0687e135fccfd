// The index clips' selection table against its selection rules and the catalogue.
#include "catalogue/selection_table.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/surah_catalogue.h"

namespace lumisa::catalogue {
namespace {

// Ties three things together for each row: its position, its clip name and the catalogue's entry
// for that button. Row k must be mainBtn followed by k, the look-up must return that very row, and
// the surah must be the one the catalogue gives the button.
TEST(SelectionTable, ClipsChooseTheCataloguesSurahAndSetItsPartCount) {
  ASSERT_EQ(kSelectionRows.size(), 38u);
  int single = 0;
  int with_parts = 0;
  for (std::size_t k = 0; k < kSelectionRows.size(); ++k) {
    const SelectionRow& row = kSelectionRows[k];
    SCOPED_TRACE(std::string(row.clip));
    EXPECT_EQ(row.clip, "mainBtn" + std::to_string(k));
    EXPECT_EQ(find_selection(row.clip), &row);
    const SurahEntry* surah = SurahCatalogue::find_by_index_button(row.clip);
    ASSERT_NE(surah, nullptr);
    EXPECT_EQ(row.surah, surah->number);
    // The number of parts is the part_count that the part buttons set.
    EXPECT_EQ(row.part_count, surah->part_count);
    // A surah with one part has a part_count of 1 but no part buttons, so the two fields differ
    // there and agree elsewhere.
    EXPECT_EQ(row.part_buttons, surah->has_parts() ? surah->part_count : 0);
    (row.has_parts() ? with_parts : single) += 1;
  }
  EXPECT_EQ(single, 20);
  EXPECT_EQ(with_parts, 18);
  EXPECT_EQ(find_selection("mainBtn38"), nullptr);
}

TEST(SelectionTable, SnapPositionsBelongToSurahButtonsThatOpenASubMenuAndGrowAlongTheStrip) {
  // Lower than the first snap position, -90, so the first row passes the comparison.
  int previous = -1000;
  for (const SelectionRow& row : kSelectionRows) {
    SCOPED_TRACE(std::string(row.clip));
    // Surah 1 is the one single-part surah whose button snaps the strip (to -90).
    EXPECT_EQ(row.snap.has_value(), row.has_parts() || row.surah == 1);
    // Rows without a snap leave previous as it was, so each position is compared with the last one
    // that exists.
    if (!row.snap) continue;
    // Equal neighbours are allowed: mainBtn0 and mainBtn1 both snap to -90.
    EXPECT_GE(*row.snap, previous) << "snap positions grow with the button number";
    previous = *row.snap;
  }
  EXPECT_EQ(find_selection("mainBtn0")->snap, -90);
  EXPECT_EQ(find_selection("mainBtn21")->snap, 810);
}

TEST(SelectionTable, EveryPartButtonSetsTheSurahThePartMaxPartAndTheStartIndex) {
  for (const SelectionRow& row : kSelectionRows) {
    // Part buttons count from 1, because sub-button 0 stands for the press on the index clip
    // itself. Rows without part buttons skip this loop.
    for (int k = 1; k <= row.part_buttons; ++k) {
      SCOPED_TRACE(std::string(row.clip) + " btn1sub" + std::to_string(k));
      const std::optional<PartEntry> part = SurahCatalogue::part(row.surah, k);
      ASSERT_TRUE(part);
      const std::optional<Selection> selection = selection_of(row, k);
      ASSERT_TRUE(selection);
      EXPECT_EQ(selection->al_soura, row.surah);
      EXPECT_EQ(selection->part_of_soura, k);
      EXPECT_EQ(selection->max_part, SurahCatalogue::find(row.surah)->part_count);
      // 0 for part 1 and 1 for later parts, so only part 1 begins with the opening verse.
      EXPECT_EQ(selection->al_aeh, part->start_index());
      // The strip moves when the index clip is pressed; choosing a part afterwards must leave it
      // where it is.
      EXPECT_FALSE(selection->snap);
    }
  }
}

struct SubButtonCase {
  const char* clip;
  int sub_button;
  // 0 is the index clip itself; 1 and up are its part buttons.
  std::optional<Selection> selection;
  // 0 when the press opens a sub-menu, 1 when it chooses a part, and nothing for a single-part
  // surah or a button that does not exist.
  std::optional<int> select_section;
  const char* handler;
};

TEST(SelectionTable, SubButtonCases) {
  constexpr auto none = std::nullopt;
  // Selection's values are al_soura, part_of_soura, max_part, al_aeh and snap, in that order.
  // Button 6 of mainBtn1 thus gives surah 78, part 6 of 6, index 1 and no snap, while pressing
  // mainBtn1 itself gives surah 0 and no part.
  const SubButtonCase cases[] = {
      {"mainBtn0", 0, Selection{1, 1, none, 0, -90}, none, "F_mainBtn0"},
      {"mainBtn1", 0, Selection{0, none, none, 0, -90}, 0, "F_btn1sub0"},
      {"mainBtn1", 1, Selection{78, 1, 6, 0, none}, 1, "F_btn1sub1"},
      {"mainBtn1", 6, Selection{78, 6, 6, 1, none}, 1, "F_btn1sub6"},
      {"mainBtn1", 7, none, none, ""},
      {"mainBtn21", 0, Selection{0, none, none, 0, 810}, 0, "F_btn21sub0"},
      {"mainBtn21", 2, Selection{98, 2, 2, 1, none}, 1, "F_btn21sub2"},
      {"mainBtn17", 0, Selection{94, 1, none, 0, none}, none, "F_mainBtn17"},
      {"mainBtn17", 1, none, none, ""},
      {"mainBtn37", 0, Selection{114, 1, none, 0, none}, none, "F_mainBtn37"},
  };
  for (const SubButtonCase& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + " btn1sub" + std::to_string(c.sub_button));
    const SelectionRow& row = *find_selection(c.clip);
    EXPECT_EQ(selection_of(row, c.sub_button), c.selection);
    EXPECT_EQ(select_section_on_press(row, c.sub_button), c.select_section);
    EXPECT_EQ(sub_button_handler_name(row, c.sub_button), c.handler);
  }
  // The clip's name has the same btn1sub prefix under each index button, unlike the handler's,
  // which carries the button number, as in F_btn21sub2.
  EXPECT_EQ(sub_button_name(2), "btn1sub2");
}

}  // namespace
}  // namespace lumisa::catalogue
