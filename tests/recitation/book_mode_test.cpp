// Book mode and the replay press of a finished part through the app's root: the part's gifts laid
// out at once, each pressed gift's verse played alone, and the press that both modes share (which
// gift, and its animation).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/clip.h"
#include "tests/support/app_fixture.h"

namespace lumisa {
namespace {

using testing::AppFixture;

// Takes the whole app into book mode, or to the end of a part, presses gifts and compares the
// state, the verse picture, the sound channel and the trace. The two modes answer a press
// differently: in book mode one verse plays alone with verse_index at 1000, while in a finished
// part verse_index becomes that of the gift and the recitation runs on from there. Gifts are
// addressed by their place in gift_list, which can differ from their verse index. Tests empty the
// trace just before the step they examine, so that played, which cuts the 11 characters of
// "sound-play " off each matching line, lists only the sounds started since.
std::vector<std::string> played(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : AppFixture::starting_with(lines, "sound-play ")) out.push_back(l.substr(11));
  return out;
}

// Puts a touchable element two levels inside gift `index`, over its middle, and returns that
// point: a press there lands on something deeper than the gift's own artwork.
platform::Point bury_an_element_in(AppFixture& app, size_t index) {
  const auto& gift = app.state().gift_list.at(index)->clip;
  auto inner = std::make_shared<platform::Node>(platform::NodeKind::Group, "inner");
  auto art = std::make_shared<platform::Picture>("deep");
  // The bounds run from -10 to 10 both ways around the picture's own origin, so the gift's origin,
  // returned below in stage coordinates, falls inside them.
  art->set_own_bounds({-10, -10, 20, 20});
  inner->add_child(art);
  gift->add_child(inner);
  return gift->world_transform().apply({0, 0});
}

// Null when the gift has no FLOWER or when that node is not a clip. An index beyond the list
// throws.
platform::Clip* flower_of(AppFixture& app, size_t index) {
  return dynamic_cast<platform::Clip*>(app.state().gift_list.at(index)->clip->find("FLOWER"));
}

TEST(Book, Surah78Part2LaysOutElevenGiftsInTheirSlotsAndStaysSilent) {
  AppFixture app;
  app.enter(78, 2);
  app.turns(10);
  app.take_trace();
  app.tap("B_Book");
  const auto& s = app.state();
  // Slots 4 and 5 are skipped, so a gift's slot is not always its verse index: the gift at place 3
  // has verse index 4 but stands in slot 6.
  const int slots[] = {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13};
  ASSERT_EQ(s.gift_list.size(), 11u);
  for (size_t i = 0; i < 11; ++i) {
    const auto& gift = s.gift_list[i];
    EXPECT_EQ(gift->verse_index, static_cast<int>(i) + 1);
    EXPECT_TRUE(app.on_screen(gift->clip));
    EXPECT_DOUBLE_EQ(gift->clip->x(), s.gift_slot_x[static_cast<size_t>(slots[i])]) << i;
    EXPECT_DOUBLE_EQ(gift->clip->y(), s.gift_slot_y[static_cast<size_t>(slots[i])]) << i;
  }
  // Laying out the gifts leaves verse_index at the first verse of part 2; only a press changes it.
  EXPECT_EQ(s.verse_index, 1);
  EXPECT_FALSE(app.on_screen(s.verse_picture));
  EXPECT_FALSE(app.on_screen(s.stars));
  // Twenty seconds of fake time followed by turns give any sound still running, or any completion
  // still waiting, the chance to show up in the trace.
  app.advance_time_ms(20000);
  app.turns(10);
  const auto lines = app.take_trace();
  EXPECT_TRUE(played(lines).empty());
  EXPECT_TRUE(AppFixture::starting_with(lines, "sound-complete").empty());
}

TEST(Book, TheOpeningVerseIsOutOfSightInAShuffledSurahAndReplaysInSurah1) {
  {
    AppFixture app;
    app.enter(78, 1);
    app.tap("B_Book");
    const auto& gift = app.state().gift_list.at(0);
    EXPECT_EQ(gift->verse_index, 0);
    // The opening verse keeps place 0 in the list, so the places of the other gifts do not shift,
    // but it is put at the negated slot coordinates, out of view.
    EXPECT_DOUBLE_EQ(gift->clip->x(), -app.state().gift_slot_x[0]);
    EXPECT_DOUBLE_EQ(gift->clip->y(), -app.state().gift_slot_y[0]);
  }
  AppFixture app;
  app.enter(1, 1);
  app.tap("B_Book");
  const auto& gift = app.state().gift_list.at(0);
  // In surah 1 the opening verse is a verse to press like the others, so its gift goes to the
  // marker position and must answer with its own sound and picture.
  EXPECT_DOUBLE_EQ(gift->clip->x(), app.state().opening_marker_x);
  EXPECT_DOUBLE_EQ(gift->clip->y(), app.state().opening_marker_y);
  app.tap_gift(0);
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_001001");
  EXPECT_EQ(app.state().verse_picture->asset(), "P001001");
}

TEST(Book, EnteringItStopsWhatPlaysAndTakesTheStarsAndTheSeekBar) {
  {
    SCOPED_TRACE("during a recitation");
    AppFixture app;
    app.enter(78, 1);
    app.turns(10);
    // A copy of the channel, so the check below asks about the verse that was playing even if the
    // state's channel has been replaced by then.
    const platform::Channel verse = app.state().recitation_channel;
    app.take_trace();
    app.tap("B_Book");
    EXPECT_FALSE(verse.live());
    // If the stopped verse still led to a completion, the next verse would start during this
    // minute and verse_index would leave 0.
    app.advance_time_ms(60000);
    app.turns(10);
    const auto lines = app.take_trace();
    EXPECT_TRUE(played(lines).empty());
    EXPECT_TRUE(AppFixture::starting_with(lines, "sound-complete").empty());
    EXPECT_EQ(app.state().verse_index, 0);
  }
  {
    SCOPED_TRACE("after the finish");
    AppFixture app;
    app.enter(112, 1);
    app.finish_part();
    // Holds the same stars object across the press, so its removal is checked even if the state
    // lets go of it.
    const auto stars = app.state().stars;
    ASSERT_TRUE(app.on_screen(stars));
    app.tap("B_Book");
    EXPECT_FALSE(app.on_screen(stars));
    // Five gifts: the opening verse at place 0 and the four verses of surah 112.
    EXPECT_EQ(app.gifts_on_screen(), 5);
  }
  {
    SCOPED_TRACE("during the tafsir");
    AppFixture app;
    app.enter(112, 1);
    app.tap("B_Tafser");
    app.turns(10);
    // The tafsir plays on the same channel member as the verses, so entering book mode has to stop
    // it as well as remove the seek bar.
    const platform::Channel tafsir = app.state().recitation_channel;
    app.tap("B_Book");
    EXPECT_FALSE(tafsir.live());
    EXPECT_FALSE(app.on_screen(app.state().seek_track));
    EXPECT_FALSE(app.on_screen(app.state().seek_knob));
    EXPECT_EQ(app.gifts_on_screen(), 5);
    EXPECT_EQ(app.services().audio.live_channels(), 0u);
  }
}

TEST(Book, BookTwiceLeavesOneSetOfGiftsSilenceAndNoPicture) {
  AppFixture app;
  app.enter(99, 1);  // shuffled: the second set may hold other gifts
  app.tap("B_Book");
  // Copies the list and shares ownership of its gifts, so the first set can still be examined
  // after the second press has replaced it.
  const auto first = app.state().gift_list;
  // Leaves a verse sounding and its picture up, so the second press on the book button has
  // something to clear away.
  app.tap_gift(3);
  app.tap("B_Book");
  for (const auto& g : first) EXPECT_FALSE(app.on_screen(g->clip));
  EXPECT_EQ(app.state().gift_list.size(), first.size());
  EXPECT_EQ(app.gifts_on_screen(), static_cast<int>(first.size()));
  EXPECT_FALSE(app.on_screen(app.state().verse_picture));
  EXPECT_EQ(app.services().audio.live_channels(), 0u);
}

TEST(Book, EachPressPlaysItsVerseAloneThenThePictureGoesAndNothingFollows) {
  AppFixture app;
  app.enter(78, 2);  // verses 6..16 at indexes 1..11
  app.tap("B_Book");
  app.take_trace();
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) {
    // Pads the verse to three digits: i = 3 gives 078009 and i = 4 gives 078010.
    const std::string verse = "078" + std::string(i + 6 < 10 ? "00" : "0") + std::to_string(i + 6);
    app.tap_gift(i);
    // The same value a finished part leaves behind. No verse of the part is current, so the end of
    // this sound must not lead on to another.
    EXPECT_EQ(app.state().verse_index, 1000);
    ASSERT_TRUE(app.on_screen(app.state().verse_picture)) << i;
    EXPECT_EQ(app.state().verse_picture->asset(), "P" + verse);
    EXPECT_EQ(app.state().recitation_channel.sound_name(), "_" + verse);
    app.finish_verse();
    app.turns(2);
    EXPECT_FALSE(app.on_screen(app.state().verse_picture)) << i;
    expected.push_back("_" + verse + " 0");
  }
  const auto lines = app.take_trace();
  // Compares the whole sequence, so a verse that started by itself between two presses would fail
  // here as an extra line.
  EXPECT_EQ(played(lines), expected);
  EXPECT_TRUE(AppFixture::starting_with(lines, "add groupstars").empty());
  EXPECT_TRUE(AppFixture::starting_with(lines, "gift ").empty());
  EXPECT_EQ(app.gifts_on_screen(), 11);
}

TEST(Book, ASecondPressDuringAVerseSwitchesAtOnceAndOnlyItsEndIsHandled) {
  AppFixture app;
  app.enter(78, 2);
  app.tap("B_Book");
  app.tap_gift(0);  // _078006
  app.turns(5);
  // Kept from before the second press, which puts another sound in the state's channel; the first
  // one must be dead by then.
  const platform::Channel first = app.state().recitation_channel;
  app.take_trace();
  app.tap_gift(5);  // _078011
  EXPECT_FALSE(first.live());
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_078011");
  EXPECT_EQ(app.state().verse_picture->asset(), "P078011");
  app.advance_time_ms(60000);
  app.turns(10);
  const auto lines = app.take_trace();
  EXPECT_EQ(played(lines), std::vector<std::string>{"_078011 0"});
  // One line only: the interrupted verse must not report a completion, since handling it would
  // take down the picture of the verse now playing.
  EXPECT_EQ(AppFixture::starting_with(lines, "sound-complete"),
            std::vector<std::string>{"sound-complete _078011"});
  EXPECT_FALSE(app.on_screen(app.state().verse_picture));
}

TEST(Book, Surah111AnimatesTheFlowerThenShowsAndPlaysTheVerse) {
  AppFixture app;
  app.enter(111, 1);
  app.tap("B_Book");
  // Makes sure the flower exists before the checks below dereference it.
  ASSERT_NE(flower_of(app, 2), nullptr);
  app.take_trace();
  app.tap_gift(2);  // the flower lies over the pot: the press still reaches the gift
  EXPECT_TRUE(flower_of(app, 2)->playing());
  // The flower takes over the animation here, so the gift's own clip must stay still.
  EXPECT_FALSE(app.state().gift_list[2]->clip->playing());
  EXPECT_EQ(app.state().verse_picture->asset(), "P111002");
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_111002");
  EXPECT_EQ(app.state().verse_index, 1000);
}

TEST(Book, APressOnADeeperElementOfAGiftDoesNothing) {
  AppFixture app;
  app.enter(112, 1);
  app.tap("B_Book");
  const platform::Point deep = bury_an_element_in(app, 2);
  app.take_trace();
  // The press lands inside the gift but on an element nested deeper than its artwork, and such a
  // press must start no sound, animation or picture.
  app.tap(deep);
  EXPECT_TRUE(played(app.take_trace()).empty());
  EXPECT_FALSE(app.state().gift_list[2]->clip->playing());
  EXPECT_FALSE(app.on_screen(app.state().verse_picture));
}

TEST(Book, AgainAfterBookRestartsThePartFromItsFirstVerse) {
  AppFixture app;
  app.enter(78, 2);
  app.tap("B_Book");
  const auto laid_out = app.state().gift_list;
  app.tap_gift(3);
  app.tap("B_Agin_part");
  for (const auto& g : laid_out) EXPECT_FALSE(app.on_screen(g->clip));
  // Back at the first verse of part 2 with a single gift, since a recitation hands out its gifts
  // one by one instead of all at once.
  EXPECT_EQ(app.state().verse_index, 1);
  ASSERT_EQ(app.state().gift_list.size(), 1u);
  EXPECT_TRUE(app.on_screen(app.state().gift_list[0]->clip));
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_078006");
  // The next verse following by itself shows that the part is being recited again; in book mode
  // the sound would end in silence.
  app.finish_verse();
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_078007");
}

// The replay press of a finished part ----------------------------------------------------------

TEST(Replay, InALaterPartItRunsOnWithTheSixGiftsStillTheOnesShown) {
  AppFixture app;
  app.enter(93, 2);  // verses 6..11 at indexes 1..6
  app.finish_part();
  ASSERT_EQ(app.state().gift_list.size(), 6u);
  EXPECT_EQ(app.gifts_on_screen(), 6);
  app.take_trace();
  // Place 1 in the list is verse index 2 because this part has no opening verse at place 0; index
  // 1 is verse 6, so index 2 is verse 7.
  app.tap_gift(1);  // verse index 2
  EXPECT_EQ(app.state().verse_index, 2);
  EXPECT_EQ(app.state().verse_picture->asset(), "P093007");
  EXPECT_TRUE(app.on_screen(app.state().verse_picture));
  app.finish_part();
  EXPECT_EQ(
      played(app.take_trace()),
      (std::vector<std::string>{"_093007 0", "_093008 0", "_093009 0", "_093010 0", "_093011 0"}));
  // The replay adds four entries to the list while the screen still shows six gifts, so the size
  // of gift_list is not the number of gifts in view.
  EXPECT_EQ(app.state().gift_list.size(), 10u);
  EXPECT_EQ(app.gifts_on_screen(), 6);
  EXPECT_TRUE(app.on_screen(app.state().stars));
}

TEST(Replay, APressWithoutAReleaseStartsTheVerse) {
  AppFixture app;
  app.enter(112, 1);
  app.finish_part();
  app.take_trace();
  // Only the press is sent. In surah 112 the opening verse holds place 0, so place 3 is verse 3.
  app.press(*app.root().gift_point(3));
  EXPECT_EQ(played(app.take_trace()), std::vector<std::string>{"_112003 0"});
  EXPECT_EQ(app.state().verse_index, 3);
}

TEST(Replay, Surah111AnimatesTheFlowerAndADeeperElementDoesNothing) {
  AppFixture app;
  app.enter(111, 1);
  app.finish_part();
  // Buried in the gift at place 3, away from the gift at place 1 that is pressed afterwards and
  // must still respond.
  const platform::Point deep = bury_an_element_in(app, 3);
  app.take_trace();
  app.tap(deep);
  EXPECT_TRUE(played(app.take_trace()).empty());
  // Still the value the finish left, so the ignored press did not restart the part.
  EXPECT_EQ(app.state().verse_index, 1000);

  app.tap_gift(1);
  EXPECT_TRUE(flower_of(app, 1)->playing());
  EXPECT_FALSE(app.state().gift_list[1]->clip->playing());
  EXPECT_EQ(app.state().verse_index, 1);
  EXPECT_EQ(app.state().verse_picture->asset(), "P111001");
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_111001");
}

// In every part, the hand of book mode points at a gift a child can see and press: the topmost
// object under its fingertip belongs to one of the part's gifts, and not to the opening verse's
// garlands around the empty verse card (surahs 105 and 112 start with those).
TEST(Book, TheHintPointsAtARealGiftInEveryPart) {
  for (const catalogue::SurahEntry& surah : catalogue::SurahCatalogue::surahs()) {
    AppFixture app;
    // Each surah is entered once, at part 1. Later parts are reached with the next-part button
    // while book mode is still on, so the hint is also checked after that change.
    app.enter(surah.number, 1);
    for (int part = 1; part <= surah.part_count; ++part) {
      SCOPED_TRACE("surah " + std::to_string(surah.number) + " part " + std::to_string(part));
      if (part > 1) app.tap("B_Next_part");
      app.turns(2);
      app.tap("B_Book");
      platform::Node* hand = app.control("bookHint");
      ASSERT_NE(hand, nullptr);
      ASSERT_TRUE(hand->visible());
      // The hand's picture is drawn from its registration point up and left: its fingertip is
      // where the clip stands.
      const platform::Point fingertip = hand->world_transform().apply({0, 0});
      // This hides the hand of the current part only for the hit test; the next round looks the
      // hand up again and requires it to be visible.
      hand->set_visible(false);  // what is under it, not the hand itself
      const platform::Node* under = app.stage().hit_test(fingertip);
      ASSERT_NE(under, nullptr);
      const state::GiftPtr* owner = nullptr;
      // The node hit may be artwork deep inside a gift, so its parents are followed upwards until
      // one is the clip of a listed gift. If none is, owner stays null and the test names the node
      // found instead.
      for (const state::GiftPtr& gift : app.state().gift_list)
        for (const platform::Node* n = under; n; n = n->parent())
          if (n == gift->clip.get()) owner = &gift;
      ASSERT_NE(owner, nullptr) << "the hand points at " << under->name();
      const platform::Node* garlands = (*owner)->clip->find("garlands");
      // Passes when the gift has no garlands or has them hidden; visible ones mark the frame of
      // the opening verse.
      EXPECT_FALSE(garlands && garlands->visible()) << "the hand points at the verse card's frame";
    }
  }
}

}  // namespace
}  // namespace lumisa
