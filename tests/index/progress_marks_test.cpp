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
  ASSERT_TRUE(app.state().Part_Show);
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
  EXPECT_EQ(app.state().AlSoura, 78);
  EXPECT_EQ(app.state().part_of_Soura, 2);
}

}  // namespace
}  // namespace lumisa::testing
