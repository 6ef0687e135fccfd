// Two faults found by driving the index as a child would, and figures of the index checked
// against the selection table worked out by hand: the snap positions, the move count at each
// showing, back_key_ignored on the surah screen.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "catalogue/selection_table.h"
#include "tests/index/index_fixture.h"

namespace lumisa::testing {
namespace {

// A part pressed and slid off from sets section_choice for that gesture only: it must never
// choose a part later, when another sub-menu closes.
TEST(IndexFaults, APartPressedAndSlidOffFromChoosesNothingLater) {
  IndexApp app;
  app.to_index();
  app.tap("mainBtn1/btn1sub0");
  app.ticks(catalogue::kOpeningAnimationSteps + 1);
  ASSERT_TRUE(app.state().part_menu_open);
  const platform::Point part2 = app.centre("mainBtn1/btn1sub2");
  app.press(part2);
  app.move({part2.x, part2.y + 150});
  app.release({part2.x, part2.y + 150});  // off the button: no click
  app.tap("button_Return");               // closes the sub-menu
  ASSERT_FALSE(app.state().part_menu_open);

  // Surah 79: open it, and press its button during the opening, holding it until it is open.
  app.tap("mainBtn2/btn1sub0");
  app.ticks(2);
  const platform::Point surah = app.centre("mainBtn2/btn1sub0");
  app.press(surah);
  app.ticks(catalogue::kOpeningAnimationSteps);
  ASSERT_TRUE(app.state().part_menu_open);
  app.take_trace();
  app.release(surah);  // its click closes the sub-menu
  app.ticks(catalogue::kClosingAnimationSteps + 2);
  const auto lines = app.take_trace();
  EXPECT_FALSE(IndexApp::contains(lines, "enter SurahScreen entry"))
      << "the surah screen with AlSoura 0 is a dead end";
  ASSERT_NE(app.control("BL"), nullptr);
  EXPECT_EQ(app.state().surah, 0);
  EXPECT_FALSE(app.state().part_menu_open);
  EXPECT_EQ(app.clip("mainBtn2").current_state(), 1);
}

// A press during the closing animation does not undo the part chosen by the tap that began it.
TEST(IndexFaults, APressDuringTheClosingKeepsTheChoiceMade) {
  IndexApp app;
  app.to_index();
  app.tap("mainBtn1/btn1sub0");
  app.ticks(catalogue::kOpeningAnimationSteps + 1);
  app.tap("mainBtn1/btn1sub3");
  app.ticks(3);
  app.tap({300, 200});
  app.take_trace();
  app.ticks(catalogue::kClosingAnimationSteps);
  EXPECT_TRUE(IndexApp::contains(app.take_trace(), "enter SurahScreen entry"));
  EXPECT_EQ(app.state().surah, 78);
  EXPECT_EQ(app.state().part, 3);
}

// Found by the whole-app soak: a tap on the surah's own button while the sub-menu closes on a
// chosen part must neither undo the choice nor leave the surah screen with surah 0.
TEST(IndexFaults, ATapOnTheSurahButtonDuringTheClosingKeepsTheChoiceMade) {
  IndexApp app;
  app.to_index();
  app.tap("mainBtn1/btn1sub0");
  app.ticks(catalogue::kOpeningAnimationSteps + 1);
  app.tap("mainBtn1/btn1sub2");
  app.ticks(3);
  app.tap("mainBtn1/btn1sub0");
  app.take_trace();
  app.ticks(catalogue::kClosingAnimationSteps);
  EXPECT_TRUE(IndexApp::contains(app.take_trace(), "enter SurahScreen surah-78"));
  EXPECT_EQ(app.state().surah, 78);
  EXPECT_EQ(app.state().part, 2);
}

// Found by the soak at seed 7: a part tapped, and in the same tick (before the clip has moved off
// its open state) another gesture over the same sub-menu. Whatever that gesture is, the part the
// tap chose is the one heard; never a surah screen with surah 0 and no way back.
struct StrayGesture {
  const char* name;
  // Acts at once after the tap on part 2, with no tick between.
  std::function<void(IndexApp&)> act;
};

void PrintTo(const StrayGesture& g, std::ostream* os) {
  *os << g.name;
}

const StrayGesture kStrayGestures[] = {
    // The soak's own: pressed, moved 36 px, released on surah 78's button (a drag, no tap).
    {"DragOnTheSurahButton",
     [](IndexApp& app) {
       const platform::Rect r = app.clip("mainBtn1").find("btn1sub0")->stage_bounds();
       const platform::Point from{r.x + r.w / 2 - 12, r.y + r.h / 2 - 14};
       const platform::Point to{r.x + r.w / 2 + 12, r.y + r.h / 2 + 14};
       ASSERT_TRUE(r.x <= from.x && to.x <= r.x + r.w && r.y <= from.y && to.y <= r.y + r.h);
       app.press(from);
       app.move(to);
       app.release(to);
     }},
    {"TapOnTheSurahButton", [](IndexApp& app) { app.tap("mainBtn1/btn1sub0"); }},
    {"TapOnAnotherPart", [](IndexApp& app) { app.tap("mainBtn1/btn1sub3"); }},
};

class StrayGestureTest : public ::testing::TestWithParam<StrayGesture> {};

TEST_P(StrayGestureTest, InTheTickOfTheTapKeepsThePartChosen) {
  IndexApp app;
  app.to_index();
  app.tap("mainBtn1/btn1sub0");
  app.ticks(catalogue::kOpeningAnimationSteps + 4);
  ASSERT_TRUE(app.state().part_menu_open);
  app.take_trace();
  app.tap("mainBtn1/btn1sub2");
  GetParam().act(app);
  app.ticks(catalogue::kClosingAnimationSteps + 3);
  const auto lines = app.take_trace();
  EXPECT_TRUE(IndexApp::contains(lines, "enter SurahScreen surah-78"));
  EXPECT_TRUE(IndexApp::contains(lines, "log 78 MAIN AlSoura 2 part_of_Soura "));
  EXPECT_EQ(app.state().surah, 78);
  EXPECT_EQ(app.state().part, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, StrayGestureTest, ::testing::ValuesIn(kStrayGestures),
                         [](const auto& info) { return std::string(info.param.name); });

// A drag begun during the opening animation ends when the sub-menu is open; the strip stays at
// the sub-menu's snap position however the finger goes on.
TEST(IndexFaults, TheStripStaysPutOnceASubMenuIsOpen) {
  IndexApp app;
  app.to_index();
  app.tap("mainBtn5/btn1sub0");  // surah 82, snaps to 90
  ASSERT_EQ(app.strip().x(), 90);
  const platform::Point start{200, 255};
  app.press(start);
  for (int i = 1; i <= 5; ++i) app.move({start.x - 20.0 * i, start.y});
  ASSERT_EQ(app.stage().dragged(), &app.strip()) << "the opening lets a drag start";
  app.ticks(catalogue::kOpeningAnimationSteps + 1);
  ASSERT_TRUE(app.state().part_menu_open);
  for (int i = 6; i <= 20; ++i) app.move({start.x - 20.0 * i, start.y});
  EXPECT_EQ(app.stage().dragged(), nullptr);
  EXPECT_EQ(app.strip().x(), 90);
  app.release({start.x - 400, start.y});
  EXPECT_EQ(app.strip().x(), 90);
  for (int k = 1; k <= 3; ++k) {
    const platform::Rect r =
        app.clip("mainBtn5").find("btn1sub" + std::to_string(k))->stage_bounds();
    EXPECT_GE(r.x, 0) << "part " << k << " on the stage";
    EXPECT_LE(r.x + r.w, 850) << "part " << k << " on the stage";
  }
}

struct SnapCase {
  const char* clip;
  double x;  // from the selection table
};

class SnapTest : public ::testing::TestWithParam<SnapCase> {};

TEST_P(SnapTest, TheSurahButtonSnapsTheStripToItsPlace) {
  IndexApp app;
  app.to_index();
  app.bring_into_view(GetParam().clip);
  app.tap(std::string(GetParam().clip) + "/btn1sub0");
  EXPECT_EQ(app.strip().x(), GetParam().x);
}

INSTANTIATE_TEST_SUITE_P(Table, SnapTest,
                         ::testing::Values(SnapCase{"mainBtn4", 90}, SnapCase{"mainBtn8", 270},
                                           SnapCase{"mainBtn12", 470}, SnapCase{"mainBtn16", 630},
                                           SnapCase{"mainBtn19", 630}));

TEST(IndexFigures, EachShowingOfTheIndexStartsTheMoveCountAgain) {
  IndexApp app;
  app.to_index();
  app.press({400, 255});
  for (int x : {410, 420, 430}) app.move({static_cast<double>(x), 255});
  app.release({430, 255});
  ASSERT_EQ(app.state().count, 3);
  app.tap("button_Return");
  app.ticks(2);
  app.tap("button_Start");
  app.ticks(1);
  EXPECT_EQ(app.state().count, 0);
  app.press({300, 255});
  app.move({310, 255});
  EXPECT_EQ(app.stage().dragged(), nullptr) << "nothing carried over from the last showing";
  app.release({310, 255});
}

TEST(IndexFigures, TheSurahScreenPutsOutProToOne) {
  IndexApp app;
  app.to_index();
  EXPECT_EQ(app.state().back_key_ignored, 0);
  app.tap("mainBtn0/btn1sub0");
  app.ticks(2);
  ASSERT_NE(app.control("button_Return3"), nullptr);
  EXPECT_EQ(app.state().back_key_ignored, 1);
}

}  // namespace
}  // namespace lumisa::testing
