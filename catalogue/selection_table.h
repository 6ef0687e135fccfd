// The index's surah button clips and what their sub-buttons select.
//
// Row layout:
//   { clip, surah, parts (the part_count its part buttons set), part buttons
//     (btn1sub1..btn1sub<n>; 0 = none), snap position of btn1sub0 (none = no snap) }
//
// mainBtn22..mainBtn37 behave alike; each clip still has its own row.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/surah_entry.h"

namespace lumisa::catalogue {

inline constexpr std::string_view kSubButtonPrefix = "btn1sub";
inline constexpr int kSurahSubButton = 0;  // btn1sub0

// Intermediate steps of a clip's animations, one per display tick.
inline constexpr int kOpeningAnimationSteps = 8;
inline constexpr int kClosingAnimationSteps = 9;

struct SelectionRow {
  std::string_view clip;
  int surah = 0;
  int part_count = 0;
  int part_buttons = 0;
  std::optional<int> snap;

  constexpr bool has_parts() const { return part_buttons > 0; }
  // Sub-buttons btn1sub0..btn1sub<part_buttons>.
  constexpr int sub_button_count() const { return part_buttons + 1; }
};

// clang-format off
inline constexpr std::array<SelectionRow, 38> kSelectionRows{{
  {"mainBtn0",  1,   1, 0, -90},
  {"mainBtn1",  78,  6, 6, -90},
  {"mainBtn2",  79,  6, 6, -90},
  {"mainBtn3",  80,  6, 6, -90},
  {"mainBtn4",  81,  4, 4, 90},
  {"mainBtn5",  82,  3, 3, 90},
  {"mainBtn6",  83,  6, 6, 90},
  {"mainBtn7",  84,  4, 4, 90},
  {"mainBtn8",  85,  4, 4, 270},
  {"mainBtn9",  86,  2, 2, 270},
  {"mainBtn10", 87,  3, 3, 270},
  {"mainBtn11", 88,  4, 4, 270},
  {"mainBtn12", 89,  4, 4, 470},
  {"mainBtn13", 90,  2, 2, 470},
  {"mainBtn14", 91,  2, 2, 470},
  {"mainBtn15", 92,  2, 2, 470},
  {"mainBtn16", 93,  2, 2, 630},
  {"mainBtn17", 94,  1, 0, std::nullopt},
  {"mainBtn18", 95,  1, 0, std::nullopt},
  {"mainBtn19", 96,  3, 3, 630},
  {"mainBtn20", 97,  1, 0, std::nullopt},
  {"mainBtn21", 98,  2, 2, 810},
  {"mainBtn22", 99,  1, 0, std::nullopt},
  {"mainBtn23", 100, 1, 0, std::nullopt},
  {"mainBtn24", 101, 1, 0, std::nullopt},
  {"mainBtn25", 102, 1, 0, std::nullopt},
  {"mainBtn26", 103, 1, 0, std::nullopt},
  {"mainBtn27", 104, 1, 0, std::nullopt},
  {"mainBtn28", 105, 1, 0, std::nullopt},
  {"mainBtn29", 106, 1, 0, std::nullopt},
  {"mainBtn30", 107, 1, 0, std::nullopt},
  {"mainBtn31", 108, 1, 0, std::nullopt},
  {"mainBtn32", 109, 1, 0, std::nullopt},
  {"mainBtn33", 110, 1, 0, std::nullopt},
  {"mainBtn34", 111, 1, 0, std::nullopt},
  {"mainBtn35", 112, 1, 0, std::nullopt},
  {"mainBtn36", 113, 1, 0, std::nullopt},
  {"mainBtn37", 114, 1, 0, std::nullopt},
}};
// clang-format on

constexpr const SelectionRow* find_selection(std::string_view clip) {
  for (const SelectionRow& row : kSelectionRows)
    if (row.clip == clip) return &row;
  return nullptr;
}

// What a click on one sub-button sets. A field left empty is left alone by the button.
struct Selection {
  std::optional<int> al_soura;
  std::optional<int> part_of_soura;
  std::optional<int> max_part;
  std::optional<int> al_aeh;
  std::optional<int> snap;  // the strip's snap position, set only when the tap test passed
  friend constexpr bool operator==(const Selection&, const Selection&) = default;
};

// The selection of sub-button btn1sub<sub_button> of a clip; none for a sub-button the clip
// does not have.
constexpr std::optional<Selection> selection_of(const SelectionRow& row, int sub_button) {
  if (sub_button < 0 || sub_button >= row.sub_button_count()) return std::nullopt;
  if (!row.has_parts()) return Selection{row.surah, 1, std::nullopt, start_index(1), row.snap};
  if (sub_button == kSurahSubButton) return Selection{0, std::nullopt, std::nullopt, 0, row.snap};
  return Selection{row.surah, sub_button, row.part_count, start_index(sub_button), std::nullopt};
}

// What a press on a sub-button of an open clip sets section_choice to (0: close, 1: a part was
// chosen); none where the clip's open state attaches no press handler (single-part clips).
constexpr std::optional<int> select_section_on_press(const SelectionRow& row, int sub_button) {
  if (!row.has_parts() || sub_button < 0 || sub_button >= row.sub_button_count())
    return std::nullopt;
  return sub_button == kSurahSubButton ? 0 : 1;
}

// "btn1sub2".
std::string sub_button_name(int sub_button);

// The name of a sub-button's click handler: F_mainBtn0 for surah 1, F_btn<clip>sub<k> in the
// clips with parts, F_mainBtn<clip> in the other single-part clips. Empty for a sub-button the
// clip does not have.
std::string sub_button_handler_name(const SelectionRow& row, int sub_button);

}  // namespace lumisa::catalogue
