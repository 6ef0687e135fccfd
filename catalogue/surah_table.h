// The surah catalogue, with its per-surah irregularities. One row per surah, in the order of the
// index: surah 1, then 78..114.
//
// Row layout:
//   { surah, index button, verses (last verse), parts,
//     verse range of each part (first, last) in part order,
//     how the lists start, picture anchor, stars anchor, tap animates FLOWER }
//
// The verse and part counts are kept as listed rather than derived from the ranges, so that the
// tests can hold the columns against each other. Tafsir tracks are not stored: part k of surah s
// has exactly one, T_sss_kk (tafsir_track_name).
#pragma once

#include <array>

#include "catalogue/surah_entry.h"

namespace lumisa::catalogue {
namespace surah_table_detail {

inline constexpr Anchor P0 = at_marker(kPictureMarker);
inline constexpr ListStart OPEN = ListStart::kOpeningVerse;
inline constexpr ListStart OWN = ListStart::kOwnVerses;

}  // namespace surah_table_detail

// clang-format off
inline constexpr std::array<SurahEntry, 38> kSurahRows = [] {
  using namespace surah_table_detail;
  return std::array<SurahEntry, 38>{{
    {1,   "mainBtn0",  7,  1, {{{1, 7}}}, OWN, P0, P0, false},
    {78,  "mainBtn1",  40, 6, {{{1, 5}, {6, 16}, {17, 20}, {21, 30}, {31, 37}, {38, 40}}}, OPEN, P0, P0, false},
    {79,  "mainBtn2",  46, 6, {{{1, 5}, {6, 14}, {15, 26}, {27, 33}, {34, 41}, {42, 46}}}, OPEN, P0, P0, false},
    {80,  "mainBtn3",  42, 6, {{{1, 10}, {11, 16}, {17, 23}, {24, 32}, {33, 37}, {38, 42}}}, OPEN, P0, P0, false},
    {81,  "mainBtn4",  29, 4, {{{1, 7}, {8, 14}, {15, 21}, {22, 29}}}, OPEN, P0, P0, false},
    {82,  "mainBtn5",  19, 3, {{{1, 5}, {6, 12}, {13, 19}}}, OPEN, P0, P0, false},
    {83,  "mainBtn6",  36, 6, {{{1, 6}, {7, 13}, {14, 17}, {18, 21}, {22, 28}, {29, 36}}}, OPEN, P0, P0, false},
    {84,  "mainBtn7",  25, 4, {{{1, 5}, {6, 15}, {16, 19}, {20, 25}}}, OPEN, P0, P0, false},
    {85,  "mainBtn8",  22, 4, {{{1, 9}, {10, 11}, {12, 16}, {17, 22}}}, OPEN, P0, P0, false},
    {86,  "mainBtn9",  17, 2, {{{1, 10}, {11, 17}}}, OPEN, P0, P0, false},
    {87,  "mainBtn10", 19, 3, {{{1, 5}, {6, 13}, {14, 19}}}, OPEN, P0, P0, false},
    {88,  "mainBtn11", 26, 4, {{{1, 7}, {8, 16}, {17, 20}, {21, 26}}}, OPEN, P0, P0, false},
    {89,  "mainBtn12", 30, 4, {{{1, 5}, {6, 14}, {15, 20}, {21, 30}}}, OPEN, P0, P0, false},
    {90,  "mainBtn13", 20, 2, {{{1, 10}, {11, 20}}}, OPEN, P0, P0, false},
    {91,  "mainBtn14", 15, 2, {{{1, 10}, {11, 15}}}, OPEN, P0, P0, false},
    {92,  "mainBtn15", 21, 2, {{{1, 11}, {12, 21}}}, OPEN, P0, P0, false},
    {93,  "mainBtn16", 11, 2, {{{1, 5}, {6, 11}}}, OPEN, P0, P0, false},
    {94,  "mainBtn17", 8,  1, {{{1, 8}}}, OPEN, P0, P0, false},
    {95,  "mainBtn18", 8,  1, {{{1, 8}}}, OPEN, P0, P0, false},
    {96,  "mainBtn19", 19, 3, {{{1, 5}, {6, 14}, {15, 19}}}, OPEN, P0, P0, false},
    {97,  "mainBtn20", 5,  1, {{{1, 5}}}, OPEN, P0, P0, false},
    {98,  "mainBtn21", 8,  2, {{{1, 5}, {6, 8}}}, OPEN, P0, P0, false},
    {99,  "mainBtn22", 8,  1, {{{1, 8}}}, OPEN, P0, P0, false},
    {100, "mainBtn23", 11, 1, {{{1, 11}}}, OPEN, P0, P0, false},
    {101, "mainBtn24", 11, 1, {{{1, 11}}}, OPEN, P0, P0, false},
    {102, "mainBtn25", 8,  1, {{{1, 8}}}, OPEN, P0, P0, false},
    {103, "mainBtn26", 3,  1, {{{1, 3}}}, OPEN, P0, P0, false},
    {104, "mainBtn27", 9,  1, {{{1, 9}}}, OPEN, P0, P0, false},
    {105, "mainBtn28", 5,  1, {{{1, 5}}}, OPEN, at_point(420, 60), at_point(420, 60), false},
    {106, "mainBtn29", 4,  1, {{{1, 4}}}, OPEN, P0, P0, false},
    {107, "mainBtn30", 7,  1, {{{1, 7}}}, OPEN, P0, at_point(300, 100), false},
    {108, "mainBtn31", 3,  1, {{{1, 3}}}, OPEN, P0, P0, false},
    {109, "mainBtn32", 6,  1, {{{1, 6}}}, OPEN, P0, P0, false},
    {110, "mainBtn33", 3,  1, {{{1, 3}}}, OPEN, P0, P0, false},
    {111, "mainBtn34", 5,  1, {{{1, 5}}}, OPEN, P0, P0, true},
    {112, "mainBtn35", 4,  1, {{{1, 4}}}, OPEN, P0, P0, false},
    {113, "mainBtn36", 5,  1, {{{1, 5}}}, OPEN, P0, P0, false},
    {114, "mainBtn37", 6,  1, {{{1, 6}}}, OPEN, P0, P0, false},
  }};
}();
// clang-format on

}  // namespace lumisa::catalogue
