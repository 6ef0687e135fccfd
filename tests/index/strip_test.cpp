// The index strip through the app's root: dragging, the tap test, and the saved position in
// memory and in the store.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "index/strip.h"
#include "tests/index/index_fixture.h"
#include "tests/support/temp_dir.h"

namespace lumisa::testing {
namespace {

using platform::Point;

// The strip's own background between its two rows of buttons, and the screen's background above
// the strip (the strip spans y 105..405).
constexpr Point kOnStrip{400, 255};
constexpr Point kOffStrip{450, 90};

// Where the strip stands on the screen now. app.state().strip_x is another value: the position
// saved by a release, NaN until there has been one.
double strip_x(IndexApp& app) {
  return app.strip().x();
}

// Press at `at`, then enough moves on the spot to start the drag (none counted before).
void start_drag(IndexApp& app, Point at) {
  // Moving on the spot uses up the counted moves without any distance, so the strip later shifts
  // by exactly the pointer's distance from `at`. With moves carried over from an earlier gesture
  // the drag would start sooner.
  app.press(at);
  for (int i = 0; i < index::kMovesToDrag; ++i) app.move(at);
}

// Back to the index the way a child goes: the return button, the title, start.
void leave_and_come_back(IndexApp& app) {
  // No sub-menu may be open here: the return button would then close it and stay on the index.
  app.tap("button_Return");
  app.ticks(2);
  app.tap("button_Start");
  app.ticks(1);
}

// Reads the store itself, past the position kept in memory; empty when the store has no such
// entry.
std::optional<double> stored(IndexApp& app) {
  return app.state().strip_store->get(index::kStoreKey);
}

TEST(IndexStrip, FirstStartShowsTheDefaultAndPutsItInTheEntry) {
  IndexApp app;
  app.to_index();
  EXPECT_EQ(strip_x(app), -90);
  // Merely showing the index puts the default in the store. The position in memory stays NaN,
  // since nothing has been released yet.
  EXPECT_EQ(stored(app), -90);
  EXPECT_TRUE(std::isnan(app.state().strip_x));
  EXPECT_EQ(app.state().back_key_ignored, 0);
}

TEST(IndexStrip, DragFollowsThePointerInsideTheRangeAndTheReleaseSavesIt) {
  IndexApp app;
  app.to_index();
  app.press({400, 255});
  for (int x : {410, 420, 430}) app.move({static_cast<double>(x), 255});
  EXPECT_EQ(app.stage().dragged(), nullptr);
  app.move({440, 255});  // the fourth: the drag starts, keeping the offset of now
  EXPECT_EQ(app.stage().dragged(), &app.strip());
  EXPECT_EQ(strip_x(app), -90);
  // The pointer is 60 px right of 440, where the drag took its offset, so the strip goes from -90
  // to -30. The 40 px before that are lost to the count.
  app.move({500, 300});
  EXPECT_EQ(strip_x(app), -30);
  EXPECT_EQ(app.strip().y(), 0);  // y never changes
  // Unclamped this would be -90 + 1560 = 1470, and the move to 100 would give -430; the range
  // stops them at 915 and -75.
  app.move({2000, 255});
  EXPECT_EQ(strip_x(app), 915);
  app.move({100, 255});
  EXPECT_EQ(strip_x(app), -75) << "a drag never brings the strip back to -90";
  app.take_trace();
  app.release({100, 255});
  EXPECT_EQ(app.stage().dragged(), nullptr);
  // Measured straight from the press at 400 to the release at 100, not along the path, which went
  // out to 2000.
  EXPECT_EQ(app.state().gesture_distance, 300);
  EXPECT_EQ(app.state().strip_x, -75);
  EXPECT_EQ(app.take_trace(), std::vector<std::string>{"store-write repe3_ BL_Quran -75"});
}

TEST(IndexStrip, ReleaseAtZeroComesBackAtTheDefaultInTheRunAndAfterARestart) {
  IndexApp app;
  app.to_index();
  start_drag(app, {400, 255});
  // 90 px to the right of the start takes the strip from -90 to 0. Zero is saved like any other
  // position, but at the next showing it counts as no position and gives the default.
  app.move({490, 255});
  app.release({490, 255});
  ASSERT_EQ(strip_x(app), 0);
  EXPECT_EQ(app.state().strip_x, 0);
  EXPECT_EQ(stored(app), 0);

  leave_and_come_back(app);
  EXPECT_EQ(strip_x(app), -90);

  app.restart();
  app.to_index();
  EXPECT_EQ(strip_x(app), -90);
}

TEST(IndexStrip, MovesCarryOverToTheNextGesture) {
  IndexApp app;
  app.to_index();
  app.press({400, 255});
  for (int x : {410, 420, 430}) app.move({static_cast<double>(x), 255});
  app.release({430, 255});
  EXPECT_EQ(strip_x(app), -90);
  EXPECT_EQ(app.state().gesture_distance, 30);
  // The release does not reset the count, so the next gesture begins with three moves already
  // made.
  EXPECT_EQ(app.state().count, 3);

  // Moves between gestures are not listened to.
  app.move({300, 255});
  EXPECT_EQ(app.state().count, 3);

  app.press({300, 255});
  app.move({310, 255});
  EXPECT_EQ(app.stage().dragged(), &app.strip()) << "three carried over: the first move drags";
  // Starting the drag sets the count back to 0. The offset is taken at 310, so the move to 360
  // shifts the strip by 50, from -90 to -40.
  EXPECT_EQ(app.state().count, 0);
  app.move({360, 255});
  EXPECT_EQ(strip_x(app), -40);
  app.release({360, 255});
}

TEST(IndexStrip, ReleaseOffTheStripLeavesTheDragRunning) {
  IndexApp app;
  app.to_index();
  start_drag(app, {400, 255});
  app.move({450, 90});
  EXPECT_EQ(strip_x(app), -40);
  app.take_trace();
  // This point is above the strip, so the release goes unheard by it: the drag goes on, and
  // nothing is saved in memory or in the store.
  app.release(kOffStrip);
  EXPECT_EQ(app.stage().dragged(), &app.strip());
  EXPECT_TRUE(std::isnan(app.state().strip_x));
  EXPECT_TRUE(app.take_trace().empty()) << "nothing stored yet";

  // No button is pressed now, yet the strip still follows: 70 px from the start gives -20. The
  // release over the strip then ends the drag and saves, with the distance still measured from the
  // first press.
  app.move({470, 255});
  EXPECT_EQ(strip_x(app), -20);
  app.release({470, 255});
  EXPECT_EQ(app.stage().dragged(), nullptr);
  EXPECT_EQ(app.state().strip_x, -20);
  EXPECT_EQ(app.state().gesture_distance, 70);
  EXPECT_EQ(app.take_trace(), std::vector<std::string>{"store-write repe3_ BL_Quran -20"});
}

TEST(IndexStrip, NoDragWhileASubMenuIsOpenButTheGestureIsStillMeasured) {
  IndexApp app;
  app.to_index();
  app.tap("mainBtn1/btn1sub0");
  app.ticks(9);
  ASSERT_TRUE(app.state().part_menu_open);
  app.press(kOnStrip);
  // Eight moves, twice what starts a drag on the closed index.
  for (int i = 1; i <= 8; ++i) app.move({kOnStrip.x + 10 * i, kOnStrip.y});
  EXPECT_EQ(app.stage().dragged(), nullptr);
  EXPECT_EQ(app.state().count, 0) << "moves are not counted either";
  app.release({kOnStrip.x + 80, kOnStrip.y});
  EXPECT_EQ(strip_x(app), -90);
  EXPECT_EQ(app.state().gesture_distance, 80);
}

// dx and dy lead from the press to the release, gesture_distance is the whole number expected from
// them, and tap tells whether the surah opens.
struct TapCase {
  int dx, dy;
  int gesture_distance;
  bool tap;
};

class TapTest : public ::testing::TestWithParam<TapCase> {};

// Surah 1's button opens its surah on a tap and does nothing after a longer gesture.
TEST_P(TapTest, OnlyAGestureShorterThanFivePixelsChooses) {
  const TapCase c = GetParam();
  IndexApp app;
  app.to_index();
  const Point at = app.centre("mainBtn0/btn1sub0");
  app.take_trace();
  // No move event is sent, so the distance must come from the press and release points alone.
  app.press(at);
  app.release({at.x + c.dx, at.y + c.dy});
  EXPECT_EQ(app.state().gesture_distance, c.gesture_distance);
  app.ticks(1);
  EXPECT_EQ(IndexApp::contains(app.take_trace(), "enter SurahScreen entry"), c.tap);
}

// The cases sit on both sides of the limit: (3, 3) is about 4.24 and (4, 2) about 4.47, both kept
// as 4 and still taps, while (3, 4) is exactly 5 and is not. Negative offsets check that direction
// makes no difference.
INSTANTIATE_TEST_SUITE_P(Gestures, TapTest,
                         ::testing::Values(TapCase{0, 0, 0, true}, TapCase{3, 3, 4, true},
                                           TapCase{3, 4, 5, false}, TapCase{-4, -3, 5, false},
                                           TapCase{4, 2, 4, true}, TapCase{0, -5, 5, false}));

// Store files as the next launch finds them ------------------------------------------------------

std::filesystem::path store_file(const TempDir& dir) {
  return dir.path() / "repe3_.json";
}

struct StoreCase {
  const char* name;
  std::optional<std::string> file;  // none: no file
  double start_x;
};

class StoreFileTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreFileTest, StartsWhereTheFileAllowsAndTheNextReleaseWritesAGoodFile) {
  const StoreCase c = GetParam();
  TempDir dir;
  if (c.file) std::ofstream(store_file(dir), std::ios::binary) << *c.file;
  // Kept outside the block, whose end destroys the first app, so that the second one starts over
  // the same folder as a new launch.
  double released_at = 0;
  {
    IndexApp app(dir.path());
    app.to_index();
    EXPECT_EQ(strip_x(app), c.start_x);
    start_drag(app, kOnStrip);
    app.move({kOnStrip.x + 100, kOnStrip.y});
    app.release({kOnStrip.x + 100, kOnStrip.y});
    // Read from the strip, not worked out, because the range may cut the drag short: from 915 it
    // can't go further right. From -90 it ends at 10, and no case ends at 0, which would come back
    // as the default.
    released_at = strip_x(app);
  }
  std::ifstream in(store_file(dir));
  // With exceptions off, a broken file gives a discarded value, which is not an object, so the
  // assertion below reports it.
  const auto doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  ASSERT_TRUE(doc.is_object()) << "no good file";
  EXPECT_EQ(doc.value("BL_Quran", 0.0), released_at);

  IndexApp next_launch(dir.path());
  next_launch.to_index();
  EXPECT_EQ(strip_x(next_launch), released_at);
}

// A value outside the range is dropped for the default, not moved to the nearest end: 915.5 starts
// at -90, while 915 is kept. Zero, either sign, also gives the default, and 300 in quotes is not
// taken as a number.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreFileTest,
    ::testing::Values(StoreCase{"missing", std::nullopt, -90}, StoreCase{"empty", "", -90},
                      StoreCase{"truncated", "{\"BL_Quran\": 30", -90},
                      StoreCase{"zero", "{\"BL_Quran\": 0}", -90},
                      StoreCase{"negative_zero", "{\"BL_Quran\": -0.0}", -90},
                      StoreCase{"text", "{\"BL_Quran\": \"300\"}", -90},
                      StoreCase{"null", "{\"BL_Quran\": null}", -90},
                      StoreCase{"infinity", "{\"BL_Quran\": 1e999}", -90},
                      StoreCase{"not_an_object", "[300]", -90},
                      StoreCase{"other_key_only", "{\"x\": 300}", -90},
                      StoreCase{"left_of_default", "{\"BL_Quran\": -90.5}", -90},
                      StoreCase{"right_of_range", "{\"BL_Quran\": 915.5}", -90},
                      StoreCase{"far_off", "{\"BL_Quran\": 1e9}", -90},
                      StoreCase{"default", "{\"BL_Quran\": -90}", -90},
                      StoreCase{"left_end", "{\"BL_Quran\": -75}", -75},
                      StoreCase{"right_end", "{\"BL_Quran\": 915}", 915},
                      StoreCase{"inside", "{\"BL_Quran\": 312.5}", 312.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndexStrip, StoreThatCannotBeReadOrWrittenStillBringsThePositionBackInTheRun) {
  TempDir dir;
  // A folder where the file should be: nothing to read, and the rename over it fails.
  std::filesystem::create_directories(store_file(dir));
  IndexApp app(dir.path());
  app.to_index();
  EXPECT_EQ(strip_x(app), -90);
  start_drag(app, kOnStrip);
  app.move({kOnStrip.x + 290, kOnStrip.y});
  app.take_trace();
  ::testing::internal::CaptureStderr();
  // The release is what tries to save, so the error output is captured around it alone.
  app.release({kOnStrip.x + 290, kOnStrip.y});
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(strip_x(app), 200);
  // Nothing was written, and the user is told so.
  const std::string folder = dir.path().string();
  // The whole trace is compared, so a store-write line beside the warning would fail the test.
  EXPECT_EQ(app.take_trace(),
            std::vector<std::string>{"log cannot save in " + folder +
                                     "; this run's settings and progress are kept until it ends"});
  EXPECT_NE(said.find("lumisa: cannot save in " + folder), std::string::npos);
  leave_and_come_back(app);
  // The file could not be written, so 200 can only have come from the position kept in memory.
  EXPECT_EQ(strip_x(app), 200);
}

}  // namespace
}  // namespace lumisa::testing
