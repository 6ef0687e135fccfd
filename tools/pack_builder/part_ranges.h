// How each surah is divided into parts, as the app's catalogue divides it.
//
// This is a stop-gap copy kept in this one file so the builder does not depend
// on the catalogue library while that is being written; once it exists this
// header should be replaced by look-ups into it. The builder checks the verse
// counts here against the text data file, so a drift between the two copies
// stops the build instead of making a wrong pack.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace lumisa::pack {

struct PartRange {
  std::uint8_t first;  // first verse of the part
  std::uint8_t last;   // last verse of the part, inclusive
};

struct SurahParts {
  int surah;
  std::array<PartRange, 6> parts;  // the first part_count entries are used
  int part_count;
  std::span<const PartRange> ranges() const {
    return std::span<const PartRange>(parts.data(), static_cast<std::size_t>(part_count));
  }
};

// Surah 1, then 78 to 114, in the order the app lists them.
inline constexpr std::array<SurahParts, 38> kSurahParts{{
    {1, {{{1, 7}}}, 1},
    {78, {{{1, 5}, {6, 16}, {17, 20}, {21, 30}, {31, 37}, {38, 40}}}, 6},
    {79, {{{1, 5}, {6, 14}, {15, 26}, {27, 33}, {34, 41}, {42, 46}}}, 6},
    {80, {{{1, 10}, {11, 16}, {17, 23}, {24, 32}, {33, 37}, {38, 42}}}, 6},
    {81, {{{1, 7}, {8, 14}, {15, 21}, {22, 29}}}, 4},
    {82, {{{1, 5}, {6, 12}, {13, 19}}}, 3},
    {83, {{{1, 6}, {7, 13}, {14, 17}, {18, 21}, {22, 28}, {29, 36}}}, 6},
    {84, {{{1, 5}, {6, 15}, {16, 19}, {20, 25}}}, 4},
    {85, {{{1, 9}, {10, 11}, {12, 16}, {17, 22}}}, 4},
    {86, {{{1, 10}, {11, 17}}}, 2},
    {87, {{{1, 5}, {6, 13}, {14, 19}}}, 3},
    {88, {{{1, 7}, {8, 16}, {17, 20}, {21, 26}}}, 4},
    {89, {{{1, 5}, {6, 14}, {15, 20}, {21, 30}}}, 4},
    {90, {{{1, 10}, {11, 20}}}, 2},
    {91, {{{1, 10}, {11, 15}}}, 2},
    {92, {{{1, 11}, {12, 21}}}, 2},
    {93, {{{1, 5}, {6, 11}}}, 2},
    {94, {{{1, 8}}}, 1},
    {95, {{{1, 8}}}, 1},
    {96, {{{1, 5}, {6, 14}, {15, 19}}}, 3},
    {97, {{{1, 5}}}, 1},
    {98, {{{1, 5}, {6, 8}}}, 2},
    {99, {{{1, 8}}}, 1},
    {100, {{{1, 11}}}, 1},
    {101, {{{1, 11}}}, 1},
    {102, {{{1, 8}}}, 1},
    {103, {{{1, 3}}}, 1},
    {104, {{{1, 9}}}, 1},
    {105, {{{1, 5}}}, 1},
    {106, {{{1, 4}}}, 1},
    {107, {{{1, 7}}}, 1},
    {108, {{{1, 3}}}, 1},
    {109, {{{1, 6}}}, 1},
    {110, {{{1, 3}}}, 1},
    {111, {{{1, 5}}}, 1},
    {112, {{{1, 4}}}, 1},
    {113, {{{1, 5}}}, 1},
    {114, {{{1, 6}}}, 1},
}};

inline constexpr const SurahParts* find_surah_parts(int surah) {
  for (const SurahParts& s : kSurahParts) {
    if (s.surah == surah) return &s;
  }
  return nullptr;
}

}  // namespace lumisa::pack
