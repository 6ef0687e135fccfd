// The stars of finished parts on the index, from what the store holds at launch.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "catalogue/selection_table.h"
#include "tests/index/index_fixture.h"
#include "tests/support/temp_dir.h"

namespace lumisa::testing {
namespace {

bool has_star(IndexApp& app, const std::string& button) {
  platform::Node* node = app.strip().find(button);
  if (!node) return false;
  for (const auto& child : node->children())
    if (child->name() == "progressStar" && child->asset() == "index_done_star") return true;
  return false;
}

struct MarksCase {
  const char* name;
  std::vector<int> finished;  // parts of surah 78 in the store
  bool surah_star;            // on mainBtn1's own button
};

class ProgressMarks : public ::testing::TestWithParam<MarksCase> {};

// Surah 78 has six parts: its own button carries a star only once all six are done, while each
// finished part's button in the open sub-menu carries one of its own.
TEST_P(ProgressMarks, FinishedPartsAndWholeSurahsCarryTheirStar) {
  const MarksCase& c = GetParam();
  TempDir dir;
  {
    std::ofstream file(dir.path() / "progress.json");
    file << "{";
    for (size_t i = 0; i < c.finished.size(); ++i)
      file << (i ? "," : "") << "\"078_0" << c.finished[i] << "\": 1";
    file << "}";
  }
  IndexApp app(dir.path());
  app.to_index();
  EXPECT_EQ(has_star(app, "mainBtn1/btn1sub0"), c.surah_star);
  EXPECT_FALSE(has_star(app, "mainBtn0/btn1sub0")) << "surah 1 was not finished";

  app.bring_into_view("mainBtn1");
  app.tap("mainBtn1/btn1sub0");
  app.ticks(catalogue::kOpeningAnimationSteps + 1);
  ASSERT_TRUE(app.state().part_menu_open);
  for (int part = 1; part <= 6; ++part) {
    const bool done = std::find(c.finished.begin(), c.finished.end(), part) != c.finished.end();
    EXPECT_EQ(has_star(app, "mainBtn1/btn1sub" + std::to_string(part)), done) << "part " << part;
  }
  EXPECT_EQ(has_star(app, "mainBtn1/btn1sub0"), c.surah_star) << "in the open sub-menu";
}

INSTANTIATE_TEST_SUITE_P(Surah78, ProgressMarks,
                         ::testing::Values(MarksCase{"none", {}, false},
                                           MarksCase{"first_part", {1}, false},
                                           MarksCase{"all_but_the_last", {1, 2, 3, 4, 5}, false},
                                           MarksCase{"all_but_the_first", {2, 3, 4, 5, 6}, false},
                                           MarksCase{"all_six", {1, 2, 3, 4, 5, 6}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A star takes no touch: a tap on it is a tap on its part's button.
TEST(ProgressMarks, ATapOnAStarChoosesItsPart) {
  TempDir dir;
  std::ofstream(dir.path() / "progress.json") << "{\"078_02\": 1}";
  IndexApp app(dir.path());
  app.to_index();
  app.bring_into_view("mainBtn1");
  app.tap("mainBtn1/btn1sub0");
  app.ticks(catalogue::kOpeningAnimationSteps + 1);
  app.tap("mainBtn1/btn1sub2/progressStar");
  EXPECT_EQ(app.state().surah, 78);
  EXPECT_EQ(app.state().part, 2);
}

// The star is big enough to see (40 design units at least) and stands wholly inside its button,
// on a part's button and on a whole surah's.
TEST(ProgressMarks, TheStarIsBigAndInsideItsButton) {
  TempDir dir;
  std::ofstream(dir.path() / "progress.json") << "{\"001_01\": 1, \"078_02\": 1}";
  IndexApp app(dir.path());
  app.to_index();
  app.bring_into_view("mainBtn1");
  app.tap("mainBtn1/btn1sub0");
  app.ticks(catalogue::kOpeningAnimationSteps + 1);
  for (const char* button : {"mainBtn1/btn1sub2", "mainBtn0/btn1sub0"}) {
    SCOPED_TRACE(button);
    platform::Node* node = app.strip().find(button);
    ASSERT_NE(node, nullptr);
    platform::Node* star = node->find("progressStar");
    ASSERT_NE(star, nullptr);
    // The button's own face, not its bounds with the star in them.
    const platform::Rect face = node->own_bounds();
    const platform::Point top_left = node->world_transform().apply({face.x, face.y});
    const platform::Point bottom_right =
        node->world_transform().apply({face.x + face.w, face.y + face.h});
    const platform::Rect s = star->stage_bounds();
    const platform::Rect b{top_left.x, top_left.y, bottom_right.x - top_left.x,
                           bottom_right.y - top_left.y};
    EXPECT_GE(s.w, 40);
    EXPECT_GE(s.h, 40);
    EXPECT_TRUE(s.x >= b.x && s.y >= b.y && s.x + s.w <= b.x + b.w && s.y + s.h <= b.y + b.h)
        << "star " << s.x << "," << s.y << " " << s.w << "x" << s.h << " button " << b.x << ","
        << b.y << " " << b.w << "x" << b.h;
  }
}

}  // namespace
}  // namespace lumisa::testing
