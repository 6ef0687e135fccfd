// Every gift of every part, made by the app itself: recited verse by verse to the end of the part,
// then laid out again by book mode. Each surah's pool, shuffle, scale, turns and the slots of its
// parts are written out here as the reward rules give them, apart from the app's own tables, so
// that a slip in those tables shows up as the gift of one verse standing wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/app_fixture.h"

namespace lumisa {
namespace {

using Pool = std::vector<std::string>;

std::string gift(int surah, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "G%03d%03d", surah, number);
  return name;
}

// G<surah><first> .. G<surah><last>, counting down where last < first.
Pool run(int surah, int first, int last) {
  Pool out;
  const int step = last < first ? -1 : 1;
  for (int n = first; n != last + step; n += step) out.push_back(gift(surah, n));
  return out;
}

Pool times(int n, const Pool& group) {
  Pool out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), group.begin(), group.end());
  return out;
}

Pool operator+(Pool a, const Pool& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Pool kG001001{"G001001"};

struct PartRow {
  int first_verse, last_verse;
  // The slots of verse indexes 1, 2, 3, ...; empty where verse index v stands in slot v.
  std::vector<int> slots;
};

struct SurahRow {
  int surah;
  bool shuffled;
  Pool pool;
  int entries;  // the pool's length as listed beside it
  double scale;
  std::map<int, double> turns;  // verse index: degrees clockwise
  std::vector<PartRow> parts;
};

const std::vector<SurahRow>& surah_rows() {
  static const std::vector<SurahRow> kRows{
      {1,
       false,
       times(7, {"G001002"}),
       7,
       1,
       {{0, -45}, {1, 10}, {3, -30}, {5, 10}, {6, 45}},
       {{1, 7, {}}}},
      {78,
       true,
       times(3, run(78, 1, 4)),
       12,
       1,
       {},
       {{1, 5, {1, 4, 7, 10, 13}},
        {6, 16, {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13}},
        {17, 20, {2, 5, 9, 12}},
        {21, 30, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}},
        {31, 37, {1, 3, 5, 7, 9, 11, 13}},
        {38, 40, {4, 7, 10}}}},
      {79,
       true,
       run(79, 1, 12) + Pool{"G079002"},
       13,
       0.85,
       {},
       {{1, 5, {}}, {6, 14, {}}, {15, 26, {}}, {27, 33, {}}, {34, 41, {}}, {42, 46, {}}}},
      {80,
       true,
       run(80, 1, 12) + Pool{"G080002"},
       13,
       1,
       {},
       {{1, 10, {}},
        {11, 16, {1, 3, 5, 6, 8, 10}},
        {17, 23, {1, 2, 4, 5, 7, 8, 10}},
        {24, 32, {}},
        {33, 37, {1, 3, 5, 7, 9}},
        {38, 42, {1, 3, 5, 7, 9}}}},
      {81,
       false,
       kG001001 + run(81, 1, 8),
       9,
       1,
       {},
       {{1, 7, {}}, {8, 14, {}}, {15, 21, {}}, {22, 29, {}}}},
      {82,
       false,
       kG001001 + times(7, {"G082001"}),
       8,
       1,
       {},
       {{1, 5, {}}, {6, 12, {}}, {13, 19, {}}}},
      {83,
       false,
       kG001001 + run(83, 1, 8),
       9,
       1,
       {},
       {{1, 6, {}}, {7, 13, {}}, {14, 17, {}}, {18, 21, {}}, {22, 28, {}}, {29, 36, {}}}},
      {84,
       false,
       kG001001 + times(2, run(84, 1, 4)) + run(84, 1, 2),
       11,
       1,
       {},
       {{1, 5, {2, 4, 6, 8, 10}},
        {6, 15, {}},
        {16, 19, {2, 4, 7, 9}},
        {20, 25, {2, 3, 5, 6, 8, 9}}}},
      {85,
       true,
       times(2, run(78, 1, 4)) + run(78, 1, 2),
       10,
       1,
       {},
       {{1, 9, {}}, {10, 11, {4, 6}}, {12, 16, {2, 3, 5, 7, 8}}, {17, 22, {1, 2, 4, 6, 8, 9}}}},
      {86, true, run(79, 1, 12), 12, 0.85, {}, {{1, 10, {}}, {11, 17, {}}}},
      {87,
       true,
       run(80, 12, 1),
       12,
       1,
       {},
       {{1, 5, {1, 3, 5, 7, 9}}, {6, 13, {1, 2, 3, 4, 6, 7, 8, 9}}, {14, 19, {2, 3, 4, 6, 7, 8}}}},
      {88,
       true,
       run(79, 1, 12) + Pool{"G079002"},
       13,
       0.85,
       {},
       {{1, 7, {1, 3, 4, 5, 6, 7, 8}},
        {8, 16, {}},
        {17, 20, {1, 3, 5, 7}},
        {21, 26, {1, 2, 4, 5, 7, 8}}}},
      {89,
       true,
       run(80, 1, 12),
       12,
       1,
       {},
       {{1, 5, {1, 3, 5, 7, 9}}, {6, 14, {}}, {15, 20, {2, 3, 5, 6, 8, 9}}, {21, 30, {}}}},
      {90,
       false,
       kG001001 + run(81, 1, 8) + Pool{"G081001", "G081003"},
       11,
       1,
       {},
       {{1, 10, {}}, {11, 20, {}}}},
      {91,
       false,
       kG001001 + times(11, {"G082001"}),
       12,
       1,
       {},
       {{1, 10, {}}, {11, 15, {1, 3, 5, 7, 9}}}},
      {92,
       false,
       kG001001 + Pool{"G083008", "G083002", "G083003"} + run(83, 1, 8) + Pool{"G083008"},
       13,
       1,
       {},
       {{1, 11, {}}, {12, 21, {}}}},
      {93, false, kG001001 + run(114, 1, 5) + Pool{"G114001"}, 7, 1, {}, {{1, 5, {}}, {6, 11, {}}}},
      {94, false, kG001001 + run(107, 1, 7) + times(2, {"G107007"}), 10, 1, {}, {{1, 8, {}}}},
      {95, true, run(80, 12, 1), 12, 1, {}, {{1, 8, {}}}},
      {96,
       false,
       kG001001 + times(2, run(84, 1, 4)) + Pool{"G084001"},
       10,
       1,
       {},
       {{1, 5, {1, 3, 5, 7, 9}}, {6, 14, {}}, {15, 19, {1, 3, 5, 7, 9}}}},
      {97,
       false,
       kG001001 + Pool{"G113001"} + times(3, {"G113002"}) + Pool{"G113001"},
       6,
       0.85,
       {},
       {{1, 5, {}}}},
      {98, false, kG001001 + times(8, {"G109001"}), 9, 1, {}, {{1, 5, {}}, {6, 8, {1, 3, 5}}}},
      {99, true, times(3, run(78, 1, 4)), 12, 1, {}, {{1, 8, {}}}},
      {100, true, run(80, 1, 12), 12, 1, {}, {{1, 11, {}}}},
      {101, true, run(79, 1, 12), 12, 0.85, {}, {{1, 11, {}}}},
      {102, false, kG001001 + run(81, 1, 8), 9, 1, {}, {{1, 8, {}}}},
      {103, false, kG001001 + times(3, {"G103001"}), 4, 1, {}, {{1, 3, {}}}},
      {104, true, kG001001 + times(3, run(78, 1, 3)), 10, 1, {}, {{1, 9, {}}}},
      {105, false, kG001001 + run(105, 1, 5), 6, 1, {}, {{1, 5, {}}}},
      {106, false, kG001001 + times(4, {"G106001"}), 5, 1, {}, {{1, 4, {}}}},
      {107, false, kG001001 + run(107, 1, 7), 8, 1, {}, {{1, 7, {}}}},
      {108, false, kG001001 + times(3, {"G103001"}), 4, 1, {}, {{1, 3, {}}}},
      {109,
       false,
       kG001001 + times(6, {"G109001"}),
       7,
       1,
       {{1, 10}, {3, -10}, {5, 10}},
       {{1, 6, {}}}},
      {110, false, kG001001 + times(3, {"G110001"}), 4, 1, {}, {{1, 3, {}}}},
      {111, false, kG001001 + times(5, {"G111001"}), 6, 1, {}, {{1, 5, {}}}},
      {112, false, kG001001 + run(112, 1, 4), 5, 1, {{1, 10}, {3, -10}}, {{1, 4, {}}}},
      {113,
       false,
       kG001001 + Pool{"G113001"} + times(3, {"G113002"}) + Pool{"G113001"},
       6,
       0.85,
       {},
       {{1, 5, {}}}},
      {114, false, kG001001 + run(114, 1, 5) + Pool{"G114001"}, 7, 1, {}, {{1, 6, {}}}},
  };
  return kRows;
}

struct PartCase {
  const SurahRow* row;
  int part;
};

void PrintTo(const PartCase& c, std::ostream* os) {
  *os << "surah " << c.row->surah << " part " << c.part;
}

std::vector<PartCase> every_part() {
  std::vector<PartCase> out;
  for (const SurahRow& row : surah_rows())
    for (int part = 1; part <= static_cast<int>(row.parts.size()); ++part)
      out.push_back({&row, part});
  return out;
}

// Where a gift must stand: the marker of its slot, or that marker's point mirrored through the
// origin.
struct Place {
  std::string marker;
  bool mirrored;
};

Place place_of(const SurahRow& row, const PartRow& part, int v) {
  if (v == 0) {
    if (row.surah == 1) return {"positionBSM", false};
    return {"position0", row.shuffled};
  }
  const int slot = part.slots.empty() ? v : part.slots.at(static_cast<size_t>(v - 1));
  return {"position" + std::to_string(slot), false};
}

class GiftRows : public ::testing::TestWithParam<PartCase> {
 protected:
  // The gifts of gift_list after one pass over the part: one per verse index, in order, each on
  // the screen with the asset, place, turn and scale of its row.
  void expect_the_rows(testing::AppFixture& app, const char* pass) {
    SCOPED_TRACE(pass);
    const SurahRow& row = *GetParam().row;
    const PartRow& part = row.parts.at(static_cast<size_t>(GetParam().part - 1));
    const int start = GetParam().part == 1 ? 0 : 1;
    // Surah 1's list is its own verses; every other list has the opening verse before them.
    const int verses = part.last_verse - part.first_verse + 1;
    const int last = row.surah == 1 ? verses - 1 : verses;
    const auto& gifts = app.state().gift_list;
    ASSERT_EQ(gifts.size(), static_cast<size_t>(last - start + 1));
    for (int v = start; v <= last; ++v) {
      SCOPED_TRACE("verse index " + std::to_string(v));
      const state::Gift& g = *gifts[static_cast<size_t>(v - start)];
      EXPECT_EQ(g.verse_index, v);
      const std::string& asset = g.clip->symbol();
      if (row.shuffled)
        EXPECT_NE(std::find(row.pool.begin(), row.pool.end(), asset), row.pool.end()) << asset;
      else
        EXPECT_EQ(asset, row.pool.at(static_cast<size_t>(v)));

      const Place place = place_of(row, part, v);
      const platform::Node* marker = app.control(place.marker);
      ASSERT_NE(marker, nullptr) << place.marker;
      const platform::Point at = marker->world_transform().apply({0, 0});
      const double sign = place.mirrored ? -1 : 1;
      EXPECT_DOUBLE_EQ(g.clip->x(), sign * at.x) << place.marker;
      EXPECT_DOUBLE_EQ(g.clip->y(), sign * at.y) << place.marker;
      const auto turn = row.turns.find(v);
      EXPECT_DOUBLE_EQ(g.clip->rotation(), turn == row.turns.end() ? 0 : turn->second);
      EXPECT_DOUBLE_EQ(g.clip->scale(), row.scale);
      EXPECT_TRUE(app.on_screen(g.clip));
    }
    // The pool the last gift was drawn from, shuffled or not, holds the listed assets.
    Pool drawn = app.state().gift_pool, listed = row.pool;
    if (row.shuffled) {
      std::sort(drawn.begin(), drawn.end());
      std::sort(listed.begin(), listed.end());
    }
    EXPECT_EQ(drawn, listed);
  }
};

TEST_P(GiftRows, RecitedAndThenLaidOutByTheBook) {
  const SurahRow& row = *GetParam().row;
  ASSERT_EQ(static_cast<int>(row.pool.size()), row.entries) << "the pool as written here";
  for (const PartRow& part : row.parts)
    ASSERT_TRUE(part.slots.empty() ||
                static_cast<int>(part.slots.size()) == part.last_verse - part.first_verse + 1)
        << "a slot row as written here";

  testing::AppFixture app;
  app.enter(row.surah, GetParam().part);
  app.finish_part(30);
  ASSERT_EQ(app.state().verse_index, 1000) << "the part did not come to its end";
  expect_the_rows(app, "recited");
  app.tap("B_Book");
  expect_the_rows(app, "book");
}

INSTANTIATE_TEST_SUITE_P(AllParts, GiftRows, ::testing::ValuesIn(every_part()),
                         [](const auto& info) {
                           return "S" + std::to_string(info.param.row->surah) + "P" +
                                  std::to_string(info.param.part);
                         });

// The shuffle of a seed, worked out apart from the app from the rule and the random source's
// published generator: xoshiro256** seeded through splitmix64, each number its top 53 bits over
// 2^53. Each gift takes a fresh copy of the listed pool and makes 10 x L swaps of the entries at
// floor(u x L) and floor(u' x L), two numbers per swap; the verse index then picks the entry. The
// source is seeded as the surah is entered, so the title screen's draws before do not count.
struct ShuffleCase {
  int surah, part;
  uint64_t seed;
  Pool recited, book;  // the assets of gift_list, in order, after each pass
  Pool last_pool;      // gift_pool as the last gift of the book shuffled it
};

std::vector<std::string> assets_of(testing::AppFixture& app) {
  std::vector<std::string> out;
  for (const auto& g : app.state().gift_list) out.push_back(g->clip->symbol());
  return out;
}

TEST(GiftShuffle, ASeedGivesTheLayoutWorkedOutFromTheRule) {
  const ShuffleCase cases[] = {
      // Two verses, 200 numbers a gift: 400 recited, 400 more in the book.
      {85,
       2,
       7,
       {"G078002", "G078004"},
       {"G078003", "G078001"},
       {"G078004", "G078002", "G078001", "G078001", "G078002", "G078003", "G078003", "G078001",
        "G078002", "G078004"}},
      // The opening verse too; G001001 is one of the ten entries shuffled.
      {104,
       1,
       1,
       {"G078003", "G078001", "G078001", "G078001", "G078003", "G078001", "G078003", "G078001",
        "G078003", "G078002"},
       {},
       {"G078001", "G078003", "G078003", "G078001", "G078001", "G001001", "G078002", "G078003",
        "G078002", "G078002"}},
  };
  for (const ShuffleCase& c : cases) {
    SCOPED_TRACE("surah " + std::to_string(c.surah) + " seed " + std::to_string(c.seed));
    testing::AppFixture app;
    app.services().random.reseed(c.seed);
    app.enter(c.surah, c.part);
    app.finish_part();
    ASSERT_EQ(app.state().verse_index, 1000);
    EXPECT_EQ(assets_of(app), c.recited);
    if (!c.book.empty()) {
      app.tap("B_Book");
      EXPECT_EQ(assets_of(app), c.book);
    }
    EXPECT_EQ(app.state().gift_pool, c.last_pool);
  }
}

}  // namespace
}  // namespace lumisa
