// The surah screen through the app's root: entry, the verse cycle, gifts and part navigation.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue/asset_names.h"
#include "catalogue/gift_table.h"
#include "catalogue/layout_table.h"
#include "catalogue/surah_catalogue.h"
#include "recitation/surah_screen.h"
#include "tests/support/app_fixture.h"
#include "tests/support/pack_copy.h"

namespace lumisa {
namespace {

using testing::AppFixture;

// One surah and one of its parts, both counted from 1. The field order matters, because
// `all_parts()` fills the struct by position and the test unpacks it with a structured binding.
struct PartCase {
  int surah;
  int part;
};

// Walks the catalogue itself, so a surah or part added there gets its own test without an edit
// here. It runs while the tests are being registered, before any app exists.
std::vector<PartCase> all_parts() {
  std::vector<PartCase> out;
  for (const auto& s : catalogue::SurahCatalogue::surahs())
    for (int p = 1; p <= s.part_count; ++p) out.push_back({s.number, p});
  return out;
}

class EveryPart : public ::testing::TestWithParam<PartCase> {};

// Compares the state right after entry with the catalogue's own lists, then uses the trace to
// prove the order in which the entry did its work.
TEST_P(EveryPart, EntryShowsThePictureSoundAndGiftOfTheStartIndex) {
  const auto [surah, part] = GetParam();
  AppFixture app;
  // Taken and dropped, so that the trace read at the end holds the entry and not the app's start.
  app.take_trace();
  app.enter(surah, part);
  const auto& s = app.state();
  const auto entry = catalogue::SurahCatalogue::part_for_lists(surah, part);
  ASSERT_TRUE(entry.has_value());
  // Part 1 starts at list index 0 and every later part at index 1. For 78 part 2 the picture and
  // sound expected on entry are therefore the second items of its lists.
  const int start = part == 1 ? 0 : 1;
  const auto pictures = entry->picture_list();
  const auto sounds = entry->recitation_list();

  EXPECT_EQ(s.verse_index, start);
  ASSERT_TRUE(s.verse_picture);
  EXPECT_EQ(s.verse_picture->asset(), pictures[start]);
  EXPECT_TRUE(app.on_screen(s.verse_picture));
  EXPECT_EQ(s.recitation_channel.sound_name(), sounds[start]);
  EXPECT_TRUE(s.recitation_channel.live());
  ASSERT_EQ(s.gift_list.size(), 1u);
  EXPECT_EQ(s.gift_list[0]->verse_index, start);

  const auto* layout = catalogue::find_layout(surah);
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(s.gift_slot_x.size(), static_cast<size_t>(layout->slot_count));
  ASSERT_EQ(s.gift_slot_y.size(), s.gift_slot_x.size());
  const auto markers = catalogue::slot_marker_names(*layout);
  for (size_t i = 0; i < markers.size(); ++i) {
    const platform::Node* marker = app.control(markers[i]);
    ASSERT_NE(marker, nullptr) << markers[i];
    // The marker's own origin is carried through its world transform, so the slots must match
    // where the markers really stand and not just their local x and y.
    const auto p = marker->world_transform().apply({0, 0});
    EXPECT_DOUBLE_EQ(s.gift_slot_x[i], p.x) << markers[i];
    EXPECT_DOUBLE_EQ(s.gift_slot_y[i], p.y) << markers[i];
  }

  const auto lines = app.take_trace();
  auto find = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l); };
  const auto entered = find("enter SurahScreen entry");
  const auto main_line = find("log " + std::to_string(surah) + " MAIN AlSoura " +
                              std::to_string(part) + " part_of_Soura ");
  const auto layout_entered = find("enter SurahScreen surah-" + std::to_string(surah));
  // The number after the sound's name is the position it starts from, so 0 means it is played from
  // its beginning.
  const auto played = find("sound-play " + sounds[start] + " 0");
  // This is the only search that needs a check for `end()`. A line missing from the earlier
  // searches would also give `end()`, which is not less than anything, so the chain of comparisons
  // below would fail.
  ASSERT_NE(played, lines.end());
  EXPECT_TRUE(entered < main_line && main_line < layout_entered && layout_entered < played);
}

// Builds names such as S78P2. The P between the numbers keeps them unique: without it, surah 1
// part 12 and surah 11 part 2 would both end in 112.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryPart, ::testing::ValuesIn(all_parts()),
                         [](const auto& info) {
                           return "S" + std::to_string(info.param.surah) + "P" +
                                  std::to_string(info.param.part);
                         });

// Keeps the sounds in the order they were played and cuts off the 11 characters of "sound-play ",
// so "sound-play _078001 0" becomes "_078001 0".
std::vector<std::string> played(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : AppFixture::starting_with(lines, "sound-play ")) out.push_back(l.substr(11));
  return out;
}

// The expected sounds are written in the form `played()` returns: the name, a space and the start
// position.
struct OrderCase {
  int surah, part;
  std::vector<std::string> sounds;
};

class PartOrder : public ::testing::TestWithParam<OrderCase> {};

// Runs one part from entry to its end. The trace is read once, after the finish, so the comparison
// covers the whole list: a verse missing, repeated or out of turn fails it.
TEST_P(PartOrder, PlaysItsVersesInOrderThenShowsTheStars) {
  const auto& c = GetParam();
  AppFixture app;
  app.take_trace();
  app.enter(c.surah, c.part);
  app.finish_part();
  const auto lines = app.take_trace();
  EXPECT_EQ(played(lines), c.sounds);
  // 1000 is the value the index holds once the part is over. It is not a position in the verse
  // lists, so it must not be used to index them.
  EXPECT_EQ(app.state().verse_index, 1000);
  EXPECT_FALSE(app.on_screen(app.state().verse_picture));
  ASSERT_TRUE(app.on_screen(app.state().stars));
  const auto* entry = catalogue::SurahCatalogue::find(c.surah);
  // The stars stand at marker 0 unless the catalogue gives the surah a fixed point, which then
  // replaces both coordinates.
  platform::Point anchor{app.state().marker_x[0], app.state().marker_y[0]};
  if (entry->stars_anchor.is_fixed())
    anchor = {entry->stars_anchor.point.x, entry->stars_anchor.point.y};
  EXPECT_DOUBLE_EQ(app.state().stars->x(), anchor.x);
  EXPECT_DOUBLE_EQ(app.state().stars->y(), anchor.y);
}

// The cases differ in how they open. Surahs 78, 107 and 112 play _001001 before their own first
// verse in part 1, surah 1 has it as its own first verse and plays it once, and 78 part 6 goes
// straight to _078038.
INSTANTIATE_TEST_SUITE_P(
    Worked, PartOrder,
    ::testing::Values(
        OrderCase{
            78, 1, {"_001001 0", "_078001 0", "_078002 0", "_078003 0", "_078004 0", "_078005 0"}},
        OrderCase{78, 6, {"_078038 0", "_078039 0", "_078040 0"}},
        OrderCase{1,
                  1,
                  {"_001001 0", "_001002 0", "_001003 0", "_001004 0", "_001005 0", "_001006 0",
                   "_001007 0"}},
        OrderCase{112, 1, {"_001001 0", "_112001 0", "_112002 0", "_112003 0", "_112004 0"}},
        OrderCase{107,
                  1,
                  {"_001001 0", "_107001 0", "_107002 0", "_107003 0", "_107004 0", "_107005 0",
                   "_107006 0", "_107007 0"}}),
    [](const auto& info) {
      return "S" + std::to_string(info.param.surah) + "P" + std::to_string(info.param.part);
    });

// The fixed point applies to the stars alone. The picture is read before the finish, while it is
// still showing, and the stars after it, when they have been put up.
TEST(Recitation, Surah107StarsStandAtTheirFixedPointWhilePicturesUsePosition0) {
  AppFixture app;
  app.enter(107, 1);
  EXPECT_DOUBLE_EQ(app.state().verse_picture->x(), app.state().marker_x[0]);
  EXPECT_DOUBLE_EQ(app.state().verse_picture->y(), app.state().marker_y[0]);
  app.finish_part();
  EXPECT_DOUBLE_EQ(app.state().stars->x(), 300);
  EXPECT_DOUBLE_EQ(app.state().stars->y(), 100);
}

TEST(Recitation, Surah78Part2StartsAtItsOwnFirstVerse) {
  AppFixture app;
  app.take_trace();
  app.enter(78, 2);
  EXPECT_EQ(app.state().verse_picture->asset(), "P078006");
  app.finish_part();
  // The trace was last emptied before the entry, so this covers the whole part: the opening
  // verse's picture may not appear at any moment, not only at the start.
  const auto adds = AppFixture::starting_with(app.take_trace(), "add displaypicture P001001");
  EXPECT_TRUE(adds.empty());
}

TEST(Recitation, GiftPressBeforeTheFinishDoesNothing) {
  AppFixture app;
  app.enter(112, 1);
  app.finish_verse();  // the opening verse; the first verse of 112 plays now
  const std::string playing = app.state().recitation_channel.sound_name();
  app.take_trace();
  app.tap_gift(1);
  EXPECT_EQ(app.state().recitation_channel.sound_name(), playing);
  // The name alone would prove too little. Gift 1 belongs to the verse now playing, so a press
  // that restarted it would leave the same name, and only the trace would show it.
  EXPECT_TRUE(AppFixture::starting_with(app.take_trace(), "sound-play").empty());
}

TEST(Recitation, ReplayRunsOnToTheEndWithUnshownGiftsAndShowsTheStarsAgain) {
  AppFixture app;
  app.enter(112, 1);  // five entries: the opening verse and verses 1..4
  app.finish_part();
  ASSERT_EQ(app.state().gift_list.size(), 5u);
  // Copied before the replay, because the state holds different stars afterwards and the old ones
  // must still be checked as gone from the screen.
  const auto first_stars = app.state().stars;
  app.take_trace();

  app.tap_gift(2);  // verse index 2: plays 2, 3 and 4
  EXPECT_EQ(app.state().verse_index, 2);
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_112002");
  app.finish_part();
  const auto lines = app.take_trace();
  EXPECT_EQ(played(lines), (std::vector<std::string>{"_112002 0", "_112003 0", "_112004 0"}));
  const auto& gifts = app.state().gift_list;
  // The first run left five gifts. The replay starts at index 2, whose gift is already there, and
  // adds one each for indexes 3 and 4, which makes seven. The two new ones sit at positions 5 and
  // 6 and stay off the screen.
  ASSERT_EQ(gifts.size(), 7u);
  EXPECT_FALSE(app.on_screen(gifts[5]->clip));
  EXPECT_FALSE(app.on_screen(gifts[6]->clip));
  EXPECT_EQ(AppFixture::starting_with(lines, "gift ").size(), 2u);
  for (const auto& l : AppFixture::starting_with(lines, "gift "))
    EXPECT_NE(l.find(" unshown"), std::string::npos) << l;
  EXPECT_NE(app.state().stars, first_stars);
  EXPECT_TRUE(app.on_screen(app.state().stars));
  EXPECT_FALSE(app.on_screen(first_stars));
}

// Again on a finished part has to clear the end state, which is the stars and all the gifts, and
// begin afresh at index 0.
TEST(Recitation, AgainAfterTheFinishTakesTheStarsAndGiftsAway) {
  AppFixture app;
  app.enter(112, 1);
  app.finish_part();
  const auto stars = app.state().stars;
  // A copy, not a reference: the tap refills the state's list, and a reference would then show
  // only the new gift instead of the old ones.
  const auto old_gifts = app.state().gift_list;
  ASSERT_TRUE(app.on_screen(stars));
  app.tap("B_Agin_part");
  EXPECT_FALSE(app.on_screen(stars));
  for (const auto& g : old_gifts) EXPECT_FALSE(app.on_screen(g->clip));
  EXPECT_EQ(app.state().verse_index, 0);
  // The list is not empty after the restart, because entering index 0 at once lays out that
  // verse's gift.
  EXPECT_EQ(app.state().gift_list.size(), 1u);
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_001001");
}

// Gift placement cases: (surah, part, verse index) -> slot, checked against the layout's markers.
struct PlaceCase {
  int surah, part, verse_index;
  int slot;  // -1: mirrored slot 0
  double rotation;
};

class GiftPlacement : public ::testing::TestWithParam<PlaceCase> {};

// Plays up to the wanted verse index and checks the gift that was added last. Slots are subscripts
// from 0 into the state's slot positions.
TEST_P(GiftPlacement, StandsInItsSlotWithItsTurn) {
  const auto& c = GetParam();
  AppFixture app;
  app.enter(c.surah, c.part);
  const int start = c.part == 1 ? 0 : 1;
  // Finishes one verse for each step from the start index. 78 part 2 starts at 1, so index 4 takes
  // three finishes, and its gift is expected in slot 6. An index equal to the start needs none.
  for (int v = start; v < c.verse_index; ++v) app.finish_verse();
  // Stops the test if the part ended early, since the index would then be 1000 and the last gift
  // would belong to another verse.
  ASSERT_EQ(app.state().verse_index, c.verse_index);
  const auto& gift = app.state().gift_list.back();
  ASSERT_EQ(gift->verse_index, c.verse_index);
  const auto& s = app.state();
  if (c.slot < 0) {
    // Mirrored means that both coordinates of slot 0 are negated. The gift is still a node on the
    // screen, only placed where it cannot be seen.
    EXPECT_DOUBLE_EQ(gift->clip->x(), -s.gift_slot_x[0]);
    EXPECT_DOUBLE_EQ(gift->clip->y(), -s.gift_slot_y[0]);
    EXPECT_TRUE(app.on_screen(gift->clip));  // on the screen, out of sight
  } else {
    EXPECT_DOUBLE_EQ(gift->clip->x(), s.gift_slot_x[static_cast<size_t>(c.slot)]);
    EXPECT_DOUBLE_EQ(gift->clip->y(), s.gift_slot_y[static_cast<size_t>(c.slot)]);
  }
  EXPECT_DOUBLE_EQ(gift->clip->rotation(), c.rotation);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, GiftPlacement,
    ::testing::Values(PlaceCase{78, 2, 3, 3, 0},  // 78 part 2: 1, 2, 3, 6..
                      PlaceCase{78, 2, 4, 6, 0}, PlaceCase{78, 1, 0, -1, 0},   // shuffled: mirrored
                      PlaceCase{99, 1, 0, -1, 0}, PlaceCase{112, 1, 0, 0, 0},  // unshuffled: slot 0
                      PlaceCase{1, 1, 0, 7, -45},  // surah 1: positionBSM
                      PlaceCase{1, 1, 1, 1, 10}, PlaceCase{1, 1, 3, 3, -30},
                      PlaceCase{1, 1, 6, 6, 45}, PlaceCase{112, 1, 3, 3, -10}));

// With no shuffle, the verse index is itself the subscript into the surah's pool: index 3 takes
// the fourth name.
TEST(Gifts, UnshuffledSurahsGiveEachVerseIndexItsPoolEntry) {
  for (int surah : {82, 103, 1}) {
    AppFixture app;
    app.enter(surah, 1);
    app.finish_part();
    const auto pool = catalogue::find_gift_table(surah)->pool_names();
    for (const auto& g : app.state().gift_list)
      EXPECT_EQ(g->clip->symbol(), pool[static_cast<size_t>(g->verse_index)]) << surah;
  }
}

TEST(Gifts, Surah82UsesOneAssetForEveryVerse) {
  AppFixture app;
  app.enter(82, 2);
  app.finish_part();
  // Part 2 starts at index 1, so the seven gifts belong to indexes 1 to 7.
  ASSERT_EQ(app.state().gift_list.size(), 7u);
  for (const auto& g : app.state().gift_list) EXPECT_EQ(g->clip->symbol(), "G082001");
}

TEST(Gifts, ScaledSurahsShrinkEveryGift) {
  AppFixture app;
  app.enter(113, 1);
  // The gift of the start index is there as soon as the part is entered, so no verse has to finish
  // first.
  EXPECT_DOUBLE_EQ(app.state().gift_list[0]->clip->scale(), 0.85);
}

TEST(Gifts, Surah105KeepsPalasInFrontOfEveryGift) {
  AppFixture app;
  app.enter(105, 1);
  app.finish_part();
  platform::Node* screen = app.stage().screen();
  platform::Node* decoration = app.control("palas");
  ASSERT_NE(decoration, nullptr);
  // Read after the part has finished, because gifts added to the screen can shift the decoration's
  // index. A lower index lies further back.
  const int front = screen->index_of(decoration);
  for (const auto& g : app.state().gift_list) EXPECT_LT(screen->index_of(g->clip.get()), front);
  // Its picture is at the fixed point.
  app.tap("B_Agin_part");
  // Again comes first because a finished part no longer shows a verse picture. The restart puts
  // one up again.
  EXPECT_DOUBLE_EQ(app.state().verse_picture->x(), 420);
  EXPECT_DOUBLE_EQ(app.state().verse_picture->y(), 60);
}

TEST(Gifts, ShuffleRepeatsWithTheSeed) {
  // Each call builds its own app, so the seed is the only thing that differs between calls. The
  // names are copied out as strings because the app and its gifts are gone when the lambda
  // returns.
  auto assets = [](uint64_t seed) {
    AppFixture app(seed);
    app.enter(78, 2);
    app.finish_part();
    std::vector<std::string> out;
    for (const auto& g : app.state().gift_list) out.push_back(g->clip->symbol());
    return out;
  };
  EXPECT_EQ(assets(7), assets(7));
  // This holds for these two seeds and not as a rule, since different seeds can give the same
  // order. A change to the shuffle may call for another pair.
  EXPECT_NE(assets(7), assets(8));
}

// Navigation ---------------------------------------------------------------------------------

TEST(Navigation, NextAndPreviousKeepThePartButtonsRight) {
  AppFixture app;
  // With the count at zero beforehand, the button checks below depend on the entry setting it.
  app.state().part_count = 0;
  app.enter(98, 1);  // two parts
  // Both nodes are looked up once and read again after each change of part, so the test also
  // relies on the buttons staying the same objects throughout.
  platform::Node* next = app.control("B_Next_part");
  platform::Node* prev = app.control("B_Prevnt_part");
  ASSERT_TRUE(next && prev);
  EXPECT_TRUE(next->visible());
  EXPECT_FALSE(prev->visible());
  app.tap("B_Next_part");
  EXPECT_EQ(app.state().part, 2);
  EXPECT_EQ(app.state().verse_index, 1);
  EXPECT_FALSE(next->visible());
  EXPECT_TRUE(prev->visible());
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_098006");
  app.tap("B_Prevnt_part");
  // Going back enters part 1 at its start, with the opening verse, and not at the verse that was
  // playing when Next was pressed.
  EXPECT_EQ(app.state().part, 1);
  EXPECT_EQ(app.state().verse_index, 0);
  EXPECT_TRUE(next->visible());
  EXPECT_FALSE(prev->visible());
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_001001");
}

// Enters the sixth of six parts directly, so the buttons must be set by the entry itself and not
// only by the Next and Previous presses.
TEST(Navigation, EnteringTheLastPartHidesNext) {
  AppFixture app;
  app.enter(78, 6);
  EXPECT_FALSE(app.control("B_Next_part")->visible());
  EXPECT_TRUE(app.control("B_Prevnt_part")->visible());
}

TEST(Navigation, AgainKeepsThePartAndRestartsAtItsStart) {
  AppFixture app;
  app.enter(78, 3);
  // Moves on to index 2, so that the return to index 1 below can only come from the restart.
  app.finish_verse();
  app.tap("B_Agin_part");
  EXPECT_EQ(app.state().part, 3);
  EXPECT_EQ(app.state().verse_index, 1);
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_078017");
}

TEST(Navigation, ReturnDuringAVerseStopsItAndEntersTheIndexOnce) {
  AppFixture app;
  app.enter(78, 1);
  // A copy of the channel, so that the verse that was playing can still be asked about after the
  // screen has been left.
  auto channel = app.state().recitation_channel;
  app.take_trace();
  app.tap("button_Return3");
  // Runs the loop well past the tap, so that a second entry to the index or a late completion
  // would have time to reach the trace.
  app.turns(200);
  const auto lines = app.take_trace();
  EXPECT_EQ(AppFixture::starting_with(lines, "enter IndexScreen index").size(), 1u);
  EXPECT_TRUE(AppFixture::starting_with(lines, "sound-complete").empty());
  EXPECT_FALSE(channel.live());
  EXPECT_EQ(app.state().back_key_ignored, 0);
  EXPECT_TRUE(app.state().gift_list.empty());
}

TEST(Navigation, Return105TakesPalasAway) {
  AppFixture app;
  app.enter(105, 1);
  app.tap("button_Return105");
  EXPECT_EQ(app.stage().screen()->find("palas"), nullptr);
  EXPECT_EQ(app.state().back_key_ignored, 0);
}

TEST(Navigation, AStoppedVerseNeverAdvancesEvenWithItsCompletionQueued) {
  AppFixture app;
  app.enter(78, 1);
  // The verse reaches its end in the device, then a mode change stops all sounds before the loop
  // hands the completion over: the recitation must stay where it was.
  auto channel = app.state().recitation_channel;
  const int before = app.state().verse_index;
  app.advance_time_ms(60 * 1000);
  // The place of this call is what the test is about. Before the time jump it would stop a verse
  // still in progress, and after the turns the completion would already have been handed over.
  app.stage().deliver([&] { app.root().shown_as<recitation::SurahScreen>()->clearSurahStage(); });
  app.take_trace();
  app.turns(30 * 10);
  EXPECT_EQ(app.state().verse_index, before);
  EXPECT_FALSE(channel.live());
  EXPECT_TRUE(AppFixture::starting_with(app.take_trace(), "sound-complete").empty());
}

// Unlike the test above, nothing stops the sound here. The end of the verse does come, and it must
// neither start another verse nor change the index.
TEST(Navigation, AVerseStillPlayingWhenTheScreenGoesNeverReachesTheScreenThatIsGone) {
  AppFixture app;
  app.enter(112, 1);
  const int before = app.state().verse_index;
  // Off the surah screen without its clean-up: the verse plays on and ends with no screen to
  // move on.
  app.stage().deliver([&] { app.root().show_index(); });
  app.take_trace();
  app.advance_time_ms(60 * 1000);
  app.turns(30);
  const auto lines = app.take_trace();
  EXPECT_TRUE(AppFixture::starting_with(lines, "sound-play").empty());
  EXPECT_EQ(app.state().verse_index, before);
  EXPECT_NE(app.control("BL"), nullptr);
}

// Bad input ----------------------------------------------------------------------------------

TEST(BadInput, ASurahOutsideTheTableLeavesOnlyTheEntryState) {
  AppFixture app;
  app.take_trace();
  app.enter(77, 1);
  const auto lines = app.take_trace();
  // The part line is logged even for an unknown surah, but the surah's own layout is never
  // entered, so no sound or gift follows.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "log 77 MAIN AlSoura 1 part_of_Soura "),
            lines.end());
  EXPECT_TRUE(AppFixture::starting_with(lines, "sound-play").empty());
  EXPECT_TRUE(AppFixture::starting_with(lines, "enter SurahScreen surah-").empty());
  EXPECT_TRUE(app.state().gift_list.empty());
  EXPECT_FALSE(app.on_screen(app.state().verse_picture));
}

}  // namespace
}  // namespace lumisa

namespace lumisa {
namespace {

TEST(BadInput, AVerseWhoseSoundCannotBeHadIsPassedOverWithOneLogLine) {
  // The pack copy is declared before the app and so is destroyed after it, which keeps the
  // directory in place for as long as the app uses it.
  testing::PackCopy pack([](nlohmann::json& m) { m["sounds"].erase("_112002"); });
  testing::AppFixture app(1, pack.dir());
  app.enter(112, 1);
  app.take_trace();
  app.finish_part();
  const auto lines = app.take_trace();
  const auto logs = testing::AppFixture::starting_with(lines, "log sound _112002");
  EXPECT_EQ(logs.size(), 1u);
  // The missing sound does not hold up the cycle: the part still runs to its end value.
  EXPECT_EQ(app.state().verse_index, 1000);
  // The verses after it are still heard, each with its picture and gift.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "sound-play _112003 0"), lines.end());
  // Five entries give five gifts, so the verse without a sound still gets its own.
  EXPECT_EQ(app.state().gift_list.size(), 5u);
}

// Part 4 starts at index 1, so entering it is enough to place that gift. The second line looked
// for holds the surah and the verse index, for example "log 84 1".
TEST(Gifts, Surahs84And85WriteYesWhenPlacingVerseIndex1OfPart4) {
  for (int surah : {84, 85}) {
    testing::AppFixture app;
    app.take_trace();
    app.enter(surah, 4);
    const auto lines = app.take_trace();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "log yes"), lines.end()) << surah;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "log " + std::to_string(surah) + " 1"),
              lines.end());
  }
}

}  // namespace
}  // namespace lumisa
