// Surah and part selection on the index through the app's root: the clips' sub-menus and their
// animations, what every button selects, the snap positions, the return and exit buttons.

#include <gtest/gtest.h>

#include <string>

#include "catalogue/selection_table.h"
#include "index/index_screen.h"
#include "index/selection.h"
#include "tests/index/index_fixture.h"

namespace lumisa::testing {
namespace {

using catalogue::kSelectionRows;
using catalogue::SelectionRow;
using catalogue::sub_button_name;
using index::ClipStates;

// Sub-button 0 is the surah's own button and 1 upwards are its parts, so row and number together
// give a path such as mainBtn1/btn1sub0.
std::string path(const SelectionRow& row, int sub_button) {
  return std::string(row.clip) + "/" + sub_button_name(sub_button);
}

// The clips that are visible, by name.
std::vector<std::string> visible_clips(IndexApp& app) {
  // Names come out in table order. app.clip throws when a clip is missing, so a lost clip fails
  // the test instead of passing for a hidden one.
  std::vector<std::string> out;
  for (const SelectionRow& row : kSelectionRows)
    if (app.clip(row.clip).visible()) out.emplace_back(row.clip);
  return out;
}

// Idle means no open sub-menu, all the table's clips showing, and each one at its own closed
// state, which is read from the clip so that no state number is fixed here. The index must be on
// the stage, or looking up a clip throws.
void expect_index_idle(IndexApp& app) {
  EXPECT_FALSE(app.state().part_menu_open);
  EXPECT_EQ(visible_clips(app).size(), kSelectionRows.size());
  for (const SelectionRow& row : kSelectionRows) {
    platform::Clip& clip = app.clip(row.clip);
    EXPECT_EQ(clip.current_state(), ClipStates::of(clip).closed) << row.clip;
  }
}

// Goes straight through the root instead of tapping a return button, so the loops below can take
// the next row at once. The trace is dropped so that lines from this showing can't satisfy the
// next row's checks.
void back_to_index(IndexApp& app) {
  app.stage().deliver([&] { app.root().show_index(); });
  app.take_trace();
}

TEST(SurahSelection, SubMenusOpenInEightStepsAndCloseInNineWithoutAChoice) {
  IndexApp app;
  app.to_index();
  for (const SelectionRow& row : kSelectionRows) {
    if (!row.has_parts()) continue;
    SCOPED_TRACE(row.clip);
    // The strip is wider than the stage, and a tap goes to the button's centre, so the clip must
    // be brought into view first.
    app.bring_into_view(row.clip);
    platform::Clip& clip = app.clip(row.clip);
    const ClipStates st = ClipStates::of(clip);
    app.take_trace();
    app.tap(path(row, 0));
    // The snap, and the hiding of the other clips, happen within the tap itself: no tick has run
    // yet. Reading *row.snap relies on a row with parts having a snap position.
    EXPECT_EQ(app.strip().x(), *row.snap);
    EXPECT_EQ(app.state().surah, 0);
    EXPECT_EQ(visible_clips(app), std::vector<std::string>{std::string(row.clip)});

    // The opening steps leave the clip one state short of open; one further tick reaches the open
    // state, and that is when part_menu_open is set. Tests that want to tap a part therefore wait
    // kOpeningAnimationSteps + 1.
    app.ticks(catalogue::kOpeningAnimationSteps);
    EXPECT_EQ(clip.current_state(), st.open - 1);
    EXPECT_FALSE(app.state().part_menu_open) << "still clear while opening";
    app.ticks(1);
    EXPECT_EQ(clip.current_state(), st.open);
    EXPECT_TRUE(app.state().part_menu_open);
    app.ticks(3);
    EXPECT_EQ(clip.current_state(), st.open) << "the open state stays";

    // With the sub-menu open, the surah's own button closes it and chooses nothing, so surah stays
    // 0.
    app.tap(path(row, 0));
    EXPECT_EQ(app.state().surah, 0);
    // part_menu_open stays set right through the closing; the tick after the last step clears it
    // and brings the hidden clips back.
    app.ticks(catalogue::kClosingAnimationSteps);
    EXPECT_EQ(clip.current_state(), st.end - 1);
    EXPECT_TRUE(app.state().part_menu_open);
    app.ticks(1);
    expect_index_idle(app);
    EXPECT_FALSE(IndexApp::contains(app.take_trace(), "enter SurahScreen entry"));
  }
}

TEST(SurahSelection, EveryPartButtonSetsEveryFieldAndTheIndexComesBackClosedAtTheSnap) {
  IndexApp app;
  app.to_index();
  for (const SelectionRow& row : kSelectionRows) {
    for (int k = 1; k <= row.part_buttons; ++k) {
      SCOPED_TRACE(path(row, k));
      // Left from an earlier choice: every field must be set again.
      app.state().surah = 7, app.state().part = 9, app.state().part_count = 99,
      app.state().verse_index = 55;
      app.bring_into_view(row.clip);
      app.tap(path(row, 0));
      app.ticks(catalogue::kOpeningAnimationSteps + 1);
      // Opening the sub-menu was a tap too, with a release of its own. Emptying the trace here
      // means the store-write checked below comes from the tap on the part.
      app.take_trace();
      app.tap(path(row, k));
      // The choice is written by the tap, before the closing animation has run a tick; the surah
      // screen comes after it.
      EXPECT_EQ(app.state().surah, row.surah);
      EXPECT_EQ(app.state().part, k);
      EXPECT_EQ(app.state().part_count, row.part_count);
      // verse_index only tells the first part from the later ones: part 1 gives 0, while parts 2
      // and 3 both give 1.
      EXPECT_EQ(app.state().verse_index, k == 1 ? 0 : 1);
      // After the closing steps the index is still on the stage with its one clip; the next tick
      // brings the surah screen.
      app.ticks(catalogue::kClosingAnimationSteps);
      EXPECT_EQ(visible_clips(app).size(), 1u);
      app.ticks(1);
      const auto lines = app.take_trace();
      // The release on the part button stored the snap position.
      EXPECT_TRUE(
          IndexApp::contains(lines, "store-write repe3_ BL_Quran " + std::to_string(*row.snap)));
      EXPECT_TRUE(IndexApp::contains(lines, "enter SurahScreen entry"));
      EXPECT_TRUE(
          IndexApp::contains(lines, "enter SurahScreen surah-" + std::to_string(row.surah)));

      back_to_index(app);
      expect_index_idle(app);
      EXPECT_EQ(app.strip().x(), *row.snap);
    }
  }
}

TEST(SurahSelection, SinglePartSurahStartsAtPartOneIndexZeroAndLeavesMaxPart) {
  IndexApp app;
  app.to_index();
  for (const SelectionRow& row : kSelectionRows) {
    if (row.has_parts()) continue;
    SCOPED_TRACE(row.clip);
    // Part 4 and verse_index 1 must be overwritten by the tap, while part_count 6 must survive it:
    // a surah without parts leaves that field as it was.
    app.state().part = 4, app.state().verse_index = 1, app.state().part_count = 6;
    app.bring_into_view(row.clip);
    app.strip().set_x(app.strip().x() + 1);  // off any snap position
    const double before = app.strip().x();
    app.take_trace();
    app.tap(path(row, 0));
    EXPECT_EQ(app.state().surah, row.surah);
    EXPECT_EQ(app.state().part, 1);
    EXPECT_EQ(app.state().verse_index, 0);
    EXPECT_EQ(app.state().part_count, 6);
    // A row with a snap position moves the strip there; one without leaves it where it stood. The
    // shift by 1 above lets the two be told apart.
    EXPECT_EQ(app.strip().x(), row.snap ? *row.snap : before);
    EXPECT_EQ(visible_clips(app), std::vector<std::string>{std::string(row.clip)});
    // No sub-menu opens or closes here, so a single tick is enough to reach the surah screen.
    app.ticks(1);
    const auto lines = app.take_trace();
    EXPECT_TRUE(IndexApp::contains(lines, "enter SurahScreen entry"));
    EXPECT_TRUE(IndexApp::contains(lines, "enter SurahScreen surah-" + std::to_string(row.surah)));
    back_to_index(app);
  }
}

// A drag whose release lands on the button it started on: the strip moved under the finger, so
// the button got the click, but the tap test fails.
TEST(SurahSelection, DragEndingOnAButtonOpensNothingAndLeavesTheStripWhereTheDragDid) {
  // One clip of each kind: mainBtn0 opens its surah directly, mainBtn1 opens a sub-menu.
  for (const char* clip_name : {"mainBtn0", "mainBtn1"}) {
    SCOPED_TRACE(clip_name);
    IndexApp app;
    app.to_index();
    const platform::Point at = app.centre(std::string(clip_name) + "/btn1sub0");
    app.press(at);
    // The first three moves are only counted and the fourth, 24 px along, starts the drag. The
    // remaining 36 px carry the strip from -90 to -54, though the gesture measures 60.
    for (int i = 1; i <= 10; ++i) app.move({at.x + 6 * i, at.y});
    app.take_trace();
    app.release({at.x + 60, at.y});
    ASSERT_EQ(app.state().gesture_distance, 60);
    EXPECT_EQ(app.strip().x(), -54) << "where the drag left it, no snap";
    // Long enough for a sub-menu to have opened fully, had the click been accepted.
    app.ticks(12);
    EXPECT_FALSE(IndexApp::contains(app.take_trace(), "enter SurahScreen entry"));
    expect_index_idle(app);
  }
}

TEST(SurahSelection, ReturnButtonClosesAnOpenSubMenuFirstThenLeavesForTheTitle) {
  IndexApp app;
  app.to_index();
  app.tap("mainBtn2/btn1sub0");
  app.ticks(catalogue::kOpeningAnimationSteps + 1);
  ASSERT_TRUE(app.state().part_menu_open);
  app.take_trace();
  app.tap("button_Return");
  // Checked with no tick in between: the return button closes the sub-menu at once, without the
  // closing animation.
  expect_index_idle(app);
  EXPECT_FALSE(IndexApp::contains(app.take_trace(), "enter TitleScreen startup"));
  app.tap("button_Return");
  EXPECT_TRUE(IndexApp::contains(app.take_trace(), "enter TitleScreen startup"));
}

// section_choice is set by the press on an open clip's buttons: a press on a part button that
// slides off and is released elsewhere, then a tap on the surah button, closes without a choice.
TEST(SurahSelection, ThePressThatClosesDecidesNotAnEarlierPressOnAPart) {
  IndexApp app;
  app.to_index();
  app.tap("mainBtn1/btn1sub0");
  app.ticks(catalogue::kOpeningAnimationSteps + 1);
  app.press(app.centre("mainBtn1/btn1sub3"));
  app.release({450, 90});
  // The choice is 1 after a press on part 3, so it marks that a part was pressed and is not the
  // part's number. The release above the strip gives no click and leaves it set.
  EXPECT_EQ(app.root().shown_as<index::IndexScreen>()->selection().section_choice(), 1);
  app.tap("mainBtn1/btn1sub0");
  EXPECT_EQ(app.root().shown_as<index::IndexScreen>()->selection().section_choice(), 0);
  app.take_trace();
  app.ticks(catalogue::kClosingAnimationSteps + 2);
  EXPECT_FALSE(IndexApp::contains(app.take_trace(), "enter SurahScreen entry"));
  expect_index_idle(app);
}

TEST(SurahSelection, Surah98SnapsTo810AndKeepsItAcrossTheSurahScreenAndARestart) {
  IndexApp app;
  app.to_index();
  app.bring_into_view("mainBtn21");
  app.tap("mainBtn21/btn1sub0");
  EXPECT_EQ(app.strip().x(), 810);
  app.ticks(catalogue::kOpeningAnimationSteps + 1);
  app.tap("mainBtn21/btn1sub2");
  app.ticks(catalogue::kClosingAnimationSteps + 1);
  ASSERT_TRUE(IndexApp::contains(app.take_trace(), "enter SurahScreen surah-98"));
  app.tap("button_Return3");
  app.ticks(1);
  ASSERT_NE(app.control("BL"), nullptr) << "back on the index";
  // The first check covers the way back within a run; the one after the restart covers the store,
  // which the fixture keeps in memory across restart(). The default is -90, so 810 can't come from
  // there.
  EXPECT_EQ(app.strip().x(), 810);
  expect_index_idle(app);

  app.restart();
  app.to_index();
  EXPECT_EQ(app.strip().x(), 810);
}

}  // namespace
}  // namespace lumisa::testing
