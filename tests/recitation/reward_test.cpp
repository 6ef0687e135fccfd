// The reward at a part's end: the stars clear of the gifts in every part, the picture of a finished
// part and how long it stays, the row of marks for the verses heard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/app_fixture.h"

namespace lumisa {
namespace {

bool overlap(const platform::Rect& a, const platform::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string box(const platform::Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
         " x " + std::to_string(r.h) + ")";
}

// All 85 parts: surah 1 and 78..114 with their part counts, as the index lists them.
std::vector<std::pair<int, int>> every_part() {
  const std::vector<std::pair<int, int>> parts_of{
      {1, 1},   {78, 6},  {79, 6},  {80, 6},  {81, 4},  {82, 3},  {83, 6},  {84, 4},
      {85, 4},  {86, 2},  {87, 3},  {88, 4},  {89, 4},  {90, 2},  {91, 2},  {92, 2},
      {93, 2},  {94, 1},  {95, 1},  {96, 3},  {97, 1},  {98, 2},  {99, 1},  {100, 1},
      {101, 1}, {102, 1}, {103, 1}, {104, 1}, {105, 1}, {106, 1}, {107, 1}, {108, 1},
      {109, 1}, {110, 1}, {111, 1}, {112, 1}, {113, 1}, {114, 1}};
  std::vector<std::pair<int, int>> out;
  for (const auto& [surah, parts] : parts_of)
    for (int p = 1; p <= parts; ++p) out.emplace_back(surah, p);
  return out;
}

TEST(Reward, StarsStandClearOfEveryGiftInEveryPart) {
  const auto parts = every_part();
  ASSERT_EQ(parts.size(), 85u);
  for (const auto& [surah, part] : parts) {
    SCOPED_TRACE("surah " + std::to_string(surah) + " part " + std::to_string(part));
    testing::AppFixture app;
    app.enter(surah, part);
    app.finish_part(30);
    ASSERT_EQ(app.state().verse_index, 1000);
    const auto& stars = app.state().stars;
    ASSERT_TRUE(app.on_screen(stars));
    const platform::Rect s = stars->stage_bounds();
    ASSERT_FALSE(s.empty());
    const platform::Node* position0 = app.control("position0");
    ASSERT_NE(position0, nullptr);
    const double picture_y = surah == 105 ? 60 : position0->world_transform().apply({0, 0}).y;
    for (const auto& gift : app.state().gift_list) {
      if (!app.on_screen(gift->clip)) continue;
      const platform::Rect g = gift->clip->stage_bounds();
      if (gift->clip->symbol() == "G001001" && g.w > 600) {
        // The opening verse's gift garlands the verse card itself, around its edge: inside it
        // the stars keep below the verse's words, which reach 56 units under the picture's
        // anchor at most (position0, or surah 105's fixed point at y 60).
        EXPECT_GE(s.y, picture_y + 56) << "stars " << box(s) << " on the verse in the frame";
        continue;
      }
      EXPECT_FALSE(overlap(s, g)) << "stars " << box(s) << " gift " << gift->clip->symbol()
                                  << " of verse index " << gift->verse_index << " " << box(g);
    }
  }
}

// The marks under the verse card: one per recitation of the part's first pass (in part 1 the
// opening verse too), lit one by one as each hearing ends.
TEST(Reward, AMarkPerVerseOfThePartLitAsItsHearingEnds) {
  struct Case {
    int surah, part, marks;
  };
  // 78/1: the opening verse and verses 1-5; 78/2: verses 6-16; 1/1: verses 1-7 (its own opening);
  // 112/1: the opening verse and verses 1-4.
  for (const Case& c : {Case{78, 1, 6}, Case{78, 2, 11}, Case{1, 1, 7}, Case{112, 1, 5}}) {
    SCOPED_TRACE("surah " + std::to_string(c.surah) + " part " + std::to_string(c.part));
    testing::AppFixture app;
    app.enter(c.surah, c.part);
    platform::Node* row = app.control("verseMarks");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->children().size(), static_cast<size_t>(c.marks));
    auto lit = [&] {
      int n = 0;
      for (const auto& mark : row->children()) n += mark->asset() == "verse_mark_lit" ? 1 : 0;
      return n;
    };
    EXPECT_EQ(lit(), 0) << "none while the first verse plays";
    app.finish_verse();
    EXPECT_EQ(lit(), 1);
    EXPECT_EQ(row->children()[0]->asset(), "verse_mark_lit") << "the first one first";
    app.finish_verse();
    EXPECT_EQ(lit(), 2);
    app.finish_part(30);
    EXPECT_EQ(lit(), c.marks);
    // A fresh row, none lit, when the part starts again.
    app.tap("B_Agin_part");
    row = app.control("verseMarks");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(lit(), 0);
  }
}

// The marks overlap nothing: no gift, no star, no button, nothing the layout draws but its
// background (the surah's name, surah 105's bushes).
void collect_drawn(const platform::Node& node, std::vector<const platform::Node*>& out) {
  for (const auto& child : node.children()) {
    if (!child->visible()) continue;
    if (!child->asset().empty() && !child->asset().starts_with("bg_")) out.push_back(child.get());
    collect_drawn(*child, out);
  }
}

TEST(Reward, TheMarksOverlapNothing) {
  for (const auto& [surah, part] : every_part()) {
    SCOPED_TRACE("surah " + std::to_string(surah) + " part " + std::to_string(part));
    testing::AppFixture app;
    app.enter(surah, part);
    app.finish_part(30);
    const std::shared_ptr<platform::Node> row = app.stage().screen()->find_shared("verseMarks");
    ASSERT_NE(row, nullptr);
    const platform::Rect m = row->stage_bounds();
    ASSERT_FALSE(m.empty());
    EXPECT_GE(m.x, 0);
    EXPECT_LE(m.x + m.w, platform::kDesignWidth);
    EXPECT_LE(m.y + m.h, 480);
    std::vector<const platform::Node*> drawn;
    collect_drawn(*app.stage().screen(), drawn);
    int others = 0;
    for (const platform::Node* node : drawn) {
      if (node == row.get() || node->parent() == row.get()) continue;
      ++others;
      const platform::Rect b = node->stage_bounds();
      EXPECT_FALSE(overlap(m, b)) << "marks " << box(m) << " on " << node->asset() << " " << box(b);
    }
    EXPECT_GT(others, 10) << "the screen's buttons, gifts and stars were looked at";
  }
}

// The finished part's picture comes when the celebration has played, with the cheer, and stays
// (however long the child waits) until the child moves on.
TEST(Reward, TheFinishedPictureStaysUntilTheChildMovesOn) {
  const char* moves[] = {"B_Agin_part", "button_Return3", "B_Book",
                         "B_Tafser",    "B_Next_part",    "gift"};
  for (const char* move : moves) {
    SCOPED_TRACE(move);
    testing::AppFixture app;
    app.enter(78, 3);
    app.finish_part(30);
    ASSERT_EQ(app.state().verse_index, 1000);
    EXPECT_EQ(app.control("partdone"), nullptr) << "not during the celebration";
    app.turns(3 * 30);  // the celebration lasts two and a half seconds
    EXPECT_EQ(app.control("celebration"), nullptr);
    const std::shared_ptr<platform::Node> done = app.stage().screen()->find_shared("partdone");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->asset(), "PartDone");
    app.turns(60 * 30);
    ASSERT_TRUE(done->on_stage()) << "still there a minute later";
    if (std::string(move) == "gift")
      app.tap_gift(0);
    else
      app.tap(move);
    app.turns(2);
    EXPECT_FALSE(done->on_stage());
  }
}

}  // namespace
}  // namespace lumisa
