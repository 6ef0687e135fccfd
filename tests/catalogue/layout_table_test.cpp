// The layout table: markers and slot counts, the buttons each layout must hold, and its
// agreement with the catalogue.
#include "catalogue/layout_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "catalogue/surah_catalogue.h"

namespace lumisa::catalogue {
namespace {

// Finds how many entries the longest part of a surah has. One layout serves all its parts, so that
// is the number of slots it must at least offer.
int longest_list(const SurahEntry& surah) {
  int longest = 0;
  for (int part = 1; part <= surah.part_count; ++part)
    longest = std::max(longest, surah.part(part)->list_length());
  return longest;
}

TEST(LayoutTable, OneRowPerSurahInCatalogueOrder) {
  const auto surahs = SurahCatalogue::surahs();
  ASSERT_EQ(kLayoutRows.size(), surahs.size());
  for (std::size_t i = 0; i < surahs.size(); ++i) {
    EXPECT_EQ(kLayoutRows[i].surah, surahs[i].number);
    // Compares addresses, so the look-up has to lead to the table's own row.
    EXPECT_EQ(find_layout(surahs[i].number), &kLayoutRows[i]);
  }
  for (int number : {0, 2, 77, 115}) EXPECT_EQ(find_layout(number), nullptr);
}

TEST(LayoutTable, SlotsAreTheMarkersAndAgreeWithTheCatalogue) {
  int most_markers = 0;
  for (const SurahLayout& layout : kLayoutRows) {
    SCOPED_TRACE(layout.surah);
    const SurahEntry& surah = *SurahCatalogue::find(layout.surah);
    // Surah 1 has 7 numbered markers and the BSM one, 8 slots in all; in the others the slots are
    // just the numbered markers.
    EXPECT_EQ(layout.slot_count, layout.numbered_marker_count() + (layout.has_bsm_marker ? 1 : 0));
    EXPECT_EQ(layout.has_bsm_marker, layout.surah == 1);
    EXPECT_EQ(layout.part_count, surah.part_count);
    EXPECT_EQ(layout.has_part_buttons, surah.has_parts());
    most_markers = std::max(most_markers, layout.numbered_marker_count());
  }
  // AppState copies the markers into X0..X13: the largest layout needs all of them.
  EXPECT_EQ(most_markers, kMaxNumberedMarkers);
}

TEST(LayoutTable, SlotsEqualTheLongestListExceptIn1And78And87) {
  // Gathers the exceptions instead of failing at each one, so the final comparison shows the whole
  // set at once.
  std::set<int> more_slots_than_entries;
  for (const SurahLayout& layout : kLayoutRows) {
    SCOPED_TRACE(layout.surah);
    const int longest = longest_list(*SurahCatalogue::find(layout.surah));
    // Fewer slots than entries would leave a verse of the longest part without a place for its
    // gift.
    EXPECT_GE(layout.slot_count, longest);
    if (layout.slot_count != longest) more_slots_than_entries.insert(layout.surah);
  }
  // Surah 78, for instance, has 14 slots for at most 12 entries, and surah 1 has 8 for 7.
  EXPECT_EQ(more_slots_than_entries, (std::set<int>{1, 78, 87}));
  EXPECT_EQ(longest_list(*SurahCatalogue::find(78)), 12);
  EXPECT_EQ(longest_list(*SurahCatalogue::find(87)), 9);
  EXPECT_EQ(longest_list(*SurahCatalogue::find(1)), 7);
}

TEST(LayoutTable, SlotMarkersAreNumberedFrom0AndSurah1EndsWithPositionBsm) {
  for (const SurahLayout& layout : kLayoutRows) {
    SCOPED_TRACE(layout.surah);
    const std::vector<std::string> markers = slot_marker_names(layout);
    // Asserted so that the loop below cannot index past the end of a list that came out too short.
    ASSERT_EQ(static_cast<int>(markers.size()), layout.slot_count);
    for (int i = 0; i < layout.numbered_marker_count(); ++i)
      EXPECT_EQ(markers[i], "position" + std::to_string(i));
  }
  // The BSM marker follows position0 to position6, so it takes slot 7, the one that surah 1's
  // opening gift names.
  EXPECT_EQ(slot_marker_names(*find_layout(1)).at(7), "positionBSM");
  EXPECT_EQ(slot_marker_names(*find_layout(78)).back(), "position13");
}

TEST(LayoutTable, EveryLayoutHasItsButtonsAnd105ItsOwnReturnAndPalas) {
  for (const SurahLayout& layout : kLayoutRows) {
    SCOPED_TRACE(layout.surah);
    const bool is_105 = layout.surah == 105;
    // Surah 105 replaces the common return button with its own, so a layout must hold exactly one
    // of the two.
    const std::string_view return_button = is_105 ? "button_Return105" : "button_Return3";
    // Layouts with parts also need the next and previous buttons, six names instead of four. The
    // vectors are compared in order, so required_buttons must keep this order too.
    const std::vector<std::string_view> expected =
        layout.has_part_buttons
            ? std::vector<std::string_view>{"B_Agin_part", "B_Next_part", "B_Prevnt_part",
                                            "B_Tafser",    "B_Book",      return_button}
            : std::vector<std::string_view>{"B_Agin_part", "B_Tafser", "B_Book", return_button};
    EXPECT_EQ(required_buttons(layout), expected);
    EXPECT_EQ(layout.decoration, is_105 ? "palas" : "");
  }
}

}  // namespace
}  // namespace lumisa::catalogue
