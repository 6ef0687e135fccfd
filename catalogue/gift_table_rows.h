// The gift tables.
//
// kGiftTableRows, one row per surah in catalogue order (surah 1, then 78..114):
//   { surah, shuffled, pool (written as runs: gift(s, n) is one asset,
//     gifts(s, a, b) the assets a..b, repeat(run, n) the "xn" mark), pool entries,
//     highest verse index, opening verse's gift, scale, front element,
//     highest slot used and number of slots, debug "yes" line }
//
// kPlacementRows holds the gift placements, one row per (surah, part) whose verse indexes
// 1, 2, 3, ... do not stand in slots 1, 2, 3, ...; kTurnRows holds the gift turns, one row per
// surah with turned gifts. kGiftAssetRuns lists the 79 packaged gift assets.
#pragma once

#include <array>

#include "catalogue/gift_types.h"
#include "catalogue/layout_table.h"

namespace lumisa::catalogue {
namespace gift_rows_detail {

// Rows with this value let make_gift shuffle the pool before drawing, so an entry's position in
// such a row binds it to no verse: the gift(1, 1) that stands first in surah 104's pool can turn
// up at any index. Each shuffled row pairs with MIRRORED.
inline constexpr bool SHUFFLED = true;
// Here the order of the pool's runs matters, since it is drawn from unshuffled. That is why the
// in-order rows other than surah 1 begin with gift(1, 1): entry 0 meets verse index 0, the opening
// verse. Reordering the runs changes which verse gets which picture.
inline constexpr bool IN_ORDER = false;
// place_of returns this slot for verse index 0 without looking at kPlacementRows, giving {0,
// false}. Later indexes start at slot 1, so the opening gift shares its slot with no other.
inline constexpr OpeningGift AT_SLOT0{OpeningPlace::kSlot, 0};
// Surah 1 has no placement rows, so its verse indexes 1 to 6 stand in slots 1 to 6 and index 0
// goes to slot 7. place_of therefore never gives slot 0 for this surah, yet the row still counts 8
// slots. Its turn is looked up by verse index, not by slot: the -45 degrees under index 0 in
// kTurnRows belongs to the gift in slot 7.
inline constexpr OpeningGift AT_BSM{OpeningPlace::kSlot, 7};  // surah 1: positionBSM, slot 7
// Same slot number as AT_SLOT0; only the place kind tells them apart. place_of turns that kind
// into the second member of GiftPlace, so index 0 gives {0, true}, while every other index gives
// false there.
inline constexpr OpeningGift MIRRORED{OpeningPlace::kMirroredSlot0, 0};
// Used by exactly the rows whose pools draw on the gifts of 79 (surahs 79, 86, 88, 101) or of 113
// (97 and 113). The scale belongs to the row, not to the asset, so a row that borrows those gifts
// has to repeat it.
inline constexpr double SCALED = 0.85;
inline constexpr DebugMark NO_MARK{};
// Carried by surahs 84 and 85 alone. The look-ups in gift_table.h do not read it, so it has no
// bearing on a gift's place or turn.
inline constexpr DebugMark YES_P4_V1{4, 1};

}  // namespace gift_rows_detail

// clang-format off
inline constexpr std::array<GiftTable, 38> kGiftTableRows = [] {
  using namespace gift_rows_detail;
  // Three rules hold across the rows: the pool has more entries than the highest verse index, the
  // slot count is the highest slot plus one, and no surah appears twice, as find_gift_table stops
  // at the first match. Surah 78: 4 gifts times 3 make 12 entries for indexes 0 to 11, but its
  // highest slot is 13, because part 1 spreads indexes 1 to 5 over slots 1, 4, 7, 10, 13. Change a
  // placement row and the last two numbers here may need to follow.
  return std::array<GiftTable, 38>{{
    {1,   IN_ORDER, pool({repeat(gift(1, 2), 7)}), 7, 6,
          AT_BSM, 1.0, {}, 7, 8, NO_MARK},
    {78,  SHUFFLED, pool({repeat(gifts(78, 1, 4), 3)}), 12, 11,
          MIRRORED, 1.0, {}, 13, 14, NO_MARK},
    {79,  SHUFFLED, pool({gifts(79, 1, 12), gift(79, 2)}), 13, 12,
          MIRRORED, SCALED, {}, 12, 13, NO_MARK},
    {80,  SHUFFLED, pool({gifts(80, 1, 12), gift(80, 2)}), 13, 10,
          MIRRORED, 1.0, {}, 10, 11, NO_MARK},
    {81,  IN_ORDER, pool({gift(1, 1), gifts(81, 1, 8)}), 9, 8,
          AT_SLOT0, 1.0, {}, 8, 9, NO_MARK},
    {82,  IN_ORDER, pool({gift(1, 1), repeat(gift(82, 1), 7)}), 8, 7,
          AT_SLOT0, 1.0, {}, 7, 8, NO_MARK},
    {83,  IN_ORDER, pool({gift(1, 1), gifts(83, 1, 8)}), 9, 8,
          AT_SLOT0, 1.0, {}, 8, 9, NO_MARK},
    {84,  IN_ORDER, pool({gift(1, 1), repeat(gifts(84, 1, 4), 2), gift(84, 1), gift(84, 2)}), 11, 10,
          AT_SLOT0, 1.0, {}, 10, 11, YES_P4_V1},
    {85,  SHUFFLED, pool({repeat(gifts(78, 1, 4), 2), gift(78, 1), gift(78, 2)}), 10, 9,
          MIRRORED, 1.0, {}, 9, 10, YES_P4_V1},
    {86,  SHUFFLED, pool({gifts(79, 1, 12)}), 12, 10,
          MIRRORED, SCALED, {}, 10, 11, NO_MARK},
    {87,  SHUFFLED, pool({gifts(80, 12, 1)}), 12, 8,
          MIRRORED, 1.0, {}, 9, 10, NO_MARK},
    {88,  SHUFFLED, pool({gifts(79, 1, 12), gift(79, 2)}), 13, 9,
          MIRRORED, SCALED, {}, 9, 10, NO_MARK},
    {89,  SHUFFLED, pool({gifts(80, 1, 12)}), 12, 10,
          MIRRORED, 1.0, {}, 10, 11, NO_MARK},
    {90,  IN_ORDER, pool({gift(1, 1), gifts(81, 1, 8), gift(81, 1), gift(81, 3)}), 11, 10,
          AT_SLOT0, 1.0, {}, 10, 11, NO_MARK},
    {91,  IN_ORDER, pool({gift(1, 1), repeat(gift(82, 1), 11)}), 12, 10,
          AT_SLOT0, 1.0, {}, 10, 11, NO_MARK},
    {92,  IN_ORDER, pool({gift(1, 1), gift(83, 8), gift(83, 2), gift(83, 3), gifts(83, 1, 8), gift(83, 8)}), 13, 11,
          AT_SLOT0, 1.0, {}, 11, 12, NO_MARK},
    {93,  IN_ORDER, pool({gift(1, 1), gifts(114, 1, 5), gift(114, 1)}), 7, 6,
          AT_SLOT0, 1.0, {}, 6, 7, NO_MARK},
    {94,  IN_ORDER, pool({gift(1, 1), gifts(107, 1, 7), repeat(gift(107, 7), 2)}), 10, 8,
          AT_SLOT0, 1.0, {}, 8, 9, NO_MARK},
    {95,  SHUFFLED, pool({gifts(80, 12, 1)}), 12, 8,
          MIRRORED, 1.0, {}, 8, 9, NO_MARK},
    {96,  IN_ORDER, pool({gift(1, 1), repeat(gifts(84, 1, 4), 2), gift(84, 1)}), 10, 9,
          AT_SLOT0, 1.0, {}, 9, 10, NO_MARK},
    {97,  IN_ORDER, pool({gift(1, 1), gift(113, 1), repeat(gift(113, 2), 3), gift(113, 1)}), 6, 5,
          AT_SLOT0, SCALED, {}, 5, 6, NO_MARK},
    {98,  IN_ORDER, pool({gift(1, 1), repeat(gift(109, 1), 8)}), 9, 5,
          AT_SLOT0, 1.0, {}, 5, 6, NO_MARK},
    {99,  SHUFFLED, pool({repeat(gifts(78, 1, 4), 3)}), 12, 8,
          MIRRORED, 1.0, {}, 8, 9, NO_MARK},
    {100, SHUFFLED, pool({gifts(80, 1, 12)}), 12, 11,
          MIRRORED, 1.0, {}, 11, 12, NO_MARK},
    {101, SHUFFLED, pool({gifts(79, 1, 12)}), 12, 11,
          MIRRORED, SCALED, {}, 11, 12, NO_MARK},
    {102, IN_ORDER, pool({gift(1, 1), gifts(81, 1, 8)}), 9, 8,
          AT_SLOT0, 1.0, {}, 8, 9, NO_MARK},
    {103, IN_ORDER, pool({gift(1, 1), repeat(gift(103, 1), 3)}), 4, 3,
          AT_SLOT0, 1.0, {}, 3, 4, NO_MARK},
    {104, SHUFFLED, pool({gift(1, 1), repeat(gifts(78, 1, 3), 3)}), 10, 9,
          MIRRORED, 1.0, {}, 9, 10, NO_MARK},
    {105, IN_ORDER, pool({gift(1, 1), gifts(105, 1, 5)}), 6, 5,
          AT_SLOT0, 1.0, kSurah105Decoration, 5, 6, NO_MARK},
    {106, IN_ORDER, pool({gift(1, 1), repeat(gift(106, 1), 4)}), 5, 4,
          AT_SLOT0, 1.0, {}, 4, 5, NO_MARK},
    {107, IN_ORDER, pool({gift(1, 1), gifts(107, 1, 7)}), 8, 7,
          AT_SLOT0, 1.0, {}, 7, 8, NO_MARK},
    {108, IN_ORDER, pool({gift(1, 1), repeat(gift(103, 1), 3)}), 4, 3,
          AT_SLOT0, 1.0, {}, 3, 4, NO_MARK},
    {109, IN_ORDER, pool({gift(1, 1), repeat(gift(109, 1), 6)}), 7, 6,
          AT_SLOT0, 1.0, {}, 6, 7, NO_MARK},
    {110, IN_ORDER, pool({gift(1, 1), repeat(gift(110, 1), 3)}), 4, 3,
          AT_SLOT0, 1.0, {}, 3, 4, NO_MARK},
    {111, IN_ORDER, pool({gift(1, 1), repeat(gift(111, 1), 5)}), 6, 5,
          AT_SLOT0, 1.0, {}, 5, 6, NO_MARK},
    {112, IN_ORDER, pool({gift(1, 1), gifts(112, 1, 4)}), 5, 4,
          AT_SLOT0, 1.0, {}, 4, 5, NO_MARK},
    {113, IN_ORDER, pool({gift(1, 1), gift(113, 1), repeat(gift(113, 2), 3), gift(113, 1)}), 6, 5,
          AT_SLOT0, SCALED, {}, 5, 6, NO_MARK},
    {114, IN_ORDER, pool({gift(1, 1), gifts(114, 1, 5), gift(114, 1)}), 7, 6,
          AT_SLOT0, 1.0, {}, 6, 7, NO_MARK},
  }};
}();

// Gift placements: { surah, part, slots of verse indexes 1, 2, 3, ... }
inline constexpr std::array<PartPlacement, 28> kPlacementRows{{
  {78, 1, {1, 4, 7, 10, 13}},
  {78, 2, {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13}},
  {78, 3, {2, 5, 9, 12}},
  {78, 4, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}},
  {78, 5, {1, 3, 5, 7, 9, 11, 13}},
  {78, 6, {4, 7, 10}},
  {80, 2, {1, 3, 5, 6, 8, 10}},
  {80, 3, {1, 2, 4, 5, 7, 8, 10}},
  {80, 5, {1, 3, 5, 7, 9}},
  {80, 6, {1, 3, 5, 7, 9}},
  {84, 1, {2, 4, 6, 8, 10}},
  {84, 3, {2, 4, 7, 9}},
  {84, 4, {2, 3, 5, 6, 8, 9}},
  {85, 2, {4, 6}},
  {85, 3, {2, 3, 5, 7, 8}},
  {85, 4, {1, 2, 4, 6, 8, 9}},
  {87, 1, {1, 3, 5, 7, 9}},
  {87, 2, {1, 2, 3, 4, 6, 7, 8, 9}},
  {87, 3, {2, 3, 4, 6, 7, 8}},
  {88, 1, {1, 3, 4, 5, 6, 7, 8}},
  {88, 3, {1, 3, 5, 7}},
  {88, 4, {1, 2, 4, 5, 7, 8}},
  {89, 1, {1, 3, 5, 7, 9}},
  {89, 3, {2, 3, 5, 6, 8, 9}},
  {91, 2, {1, 3, 5, 7, 9}},
  {96, 1, {1, 3, 5, 7, 9}},
  {96, 3, {1, 3, 5, 7, 9}},
  {98, 2, {1, 3, 5}},
}};

// Gift turns: { surah, { verse index, turn in degrees }... }
inline constexpr std::array<SurahTurns, 3> kTurnRows{{
  {1,   {{0, -45}, {1, +10}, {3, -30}, {5, +10}, {6, +45}}},
  {109, {{1, +10}, {3, -10}, {5, +10}}},
  {112, {{1, +10}, {3, -10}}},
}};

// The 79 packaged gift assets.
inline constexpr std::array<PoolRun, 18> kGiftAssetRuns{{
  gifts(1, 1, 2), gifts(78, 1, 4), gifts(79, 1, 12), gifts(80, 1, 12), gifts(81, 1, 8),
  gift(82, 1), gifts(83, 1, 8), gifts(84, 1, 4), gift(103, 1), gifts(105, 1, 5), gift(106, 1),
  gifts(107, 1, 7), gift(109, 1), gift(110, 1), gift(111, 1), gifts(112, 1, 4),
  gifts(113, 1, 2), gifts(114, 1, 5),
}};
// clang-format on

}  // namespace lumisa::catalogue
