// What each surah layout of the surah screen must hold. The layout set-up reads the markers into
// the gift slots; the pack linter checks every layout file against these rows.
//
// Row layout:
//   { surah, last numbered marker N (markers position0..positionN), has positionBSM,
//     slots, parts, has next/previous buttons, return button, decoration }
//
// Slots and parts are kept as listed rather than derived; the tests hold them against the marker
// count and the catalogue. In surah 1 positionBSM is the slot after the numbered markers.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lumisa::catalogue {

inline constexpr std::string_view kMarkerPrefix = "position";
inline constexpr std::string_view kOpeningVerseMarker = "positionBSM";

inline constexpr std::string_view kAgainButton = "B_Agin_part";
inline constexpr std::string_view kNextPartButton = "B_Next_part";
inline constexpr std::string_view kPreviousPartButton = "B_Prevnt_part";
inline constexpr std::string_view kTafsirButton = "B_Tafser";
inline constexpr std::string_view kBookButton = "B_Book";
inline constexpr std::string_view kReturnButton = "button_Return3";
inline constexpr std::string_view kReturnButton105 = "button_Return105";
inline constexpr std::string_view kSurah105Decoration = "palas";
// Shown by the code: the glow behind a mode's button while the mode is on, and book mode's hand
// pointing at a gift until one is pressed.
inline constexpr std::string_view kTafsirLit = "lit_Tafser";
inline constexpr std::string_view kBookLit = "lit_Book";
inline constexpr std::string_view kBookHint = "bookHint";

// AppState keeps marker copies X0..X13, Y0..Y13: no layout has more numbered markers.
inline constexpr int kMaxNumberedMarkers = 14;

struct SurahLayout {
  int surah = 0;
  int last_marker = 0;  // position0..position<last_marker>
  bool has_bsm_marker = false;
  int slot_count = 0;  // length of gift_slot_x / gift_slot_y
  int part_count = 0;
  bool has_part_buttons = false;  // B_Next_part and B_Prevnt_part
  std::string_view return_button;
  std::string_view decoration;  // a layout element the set-up and return know of, or empty

  constexpr int numbered_marker_count() const { return last_marker + 1; }
};

// clang-format off
inline constexpr std::array<SurahLayout, 38> kLayoutRows{{
  {1,   6,  true,  8,  1, false, kReturnButton, {}},
  {78,  13, false, 14, 6, true,  kReturnButton, {}},
  {79,  12, false, 13, 6, true,  kReturnButton, {}},
  {80,  10, false, 11, 6, true,  kReturnButton, {}},
  {81,  8,  false, 9,  4, true,  kReturnButton, {}},
  {82,  7,  false, 8,  3, true,  kReturnButton, {}},
  {83,  8,  false, 9,  6, true,  kReturnButton, {}},
  {84,  10, false, 11, 4, true,  kReturnButton, {}},
  {85,  9,  false, 10, 4, true,  kReturnButton, {}},
  {86,  10, false, 11, 2, true,  kReturnButton, {}},
  {87,  9,  false, 10, 3, true,  kReturnButton, {}},
  {88,  9,  false, 10, 4, true,  kReturnButton, {}},
  {89,  10, false, 11, 4, true,  kReturnButton, {}},
  {90,  10, false, 11, 2, true,  kReturnButton, {}},
  {91,  10, false, 11, 2, true,  kReturnButton, {}},
  {92,  11, false, 12, 2, true,  kReturnButton, {}},
  {93,  6,  false, 7,  2, true,  kReturnButton, {}},
  {94,  8,  false, 9,  1, false, kReturnButton, {}},
  {95,  8,  false, 9,  1, false, kReturnButton, {}},
  {96,  9,  false, 10, 3, true,  kReturnButton, {}},
  {97,  5,  false, 6,  1, false, kReturnButton, {}},
  {98,  5,  false, 6,  2, true,  kReturnButton, {}},
  {99,  8,  false, 9,  1, false, kReturnButton, {}},
  {100, 11, false, 12, 1, false, kReturnButton, {}},
  {101, 11, false, 12, 1, false, kReturnButton, {}},
  {102, 8,  false, 9,  1, false, kReturnButton, {}},
  {103, 3,  false, 4,  1, false, kReturnButton, {}},
  {104, 9,  false, 10, 1, false, kReturnButton, {}},
  {105, 5,  false, 6,  1, false, kReturnButton105, kSurah105Decoration},
  {106, 4,  false, 5,  1, false, kReturnButton, {}},
  {107, 7,  false, 8,  1, false, kReturnButton, {}},
  {108, 3,  false, 4,  1, false, kReturnButton, {}},
  {109, 6,  false, 7,  1, false, kReturnButton, {}},
  {110, 3,  false, 4,  1, false, kReturnButton, {}},
  {111, 5,  false, 6,  1, false, kReturnButton, {}},
  {112, 4,  false, 5,  1, false, kReturnButton, {}},
  {113, 5,  false, 6,  1, false, kReturnButton, {}},
  {114, 6,  false, 7,  1, false, kReturnButton, {}},
}};
// clang-format on

constexpr const SurahLayout* find_layout(int surah) {
  for (const SurahLayout& layout : kLayoutRows)
    if (layout.surah == surah) return &layout;
  return nullptr;
}

// "position3".
std::string marker_name(int index);

// The markers in slot order: position0..positionN, then positionBSM where the layout has it.
// Entry i is the marker of gift slot i.
std::vector<std::string> slot_marker_names(const SurahLayout& layout);

// Every button the layout must hold: B_Agin_part, B_Next_part and B_Prevnt_part (surahs with
// parts), B_Tafser, B_Book and the return button.
std::vector<std::string_view> required_buttons(const SurahLayout& layout);

}  // namespace lumisa::catalogue
