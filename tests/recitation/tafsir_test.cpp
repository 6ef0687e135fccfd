// Tafsir mode through the app's root: the part's gifts laid out at once, the seek bar, the knob
// following the sound and seeking where it is let go, and leaving the mode by every control.
//
// Figures: the track stands centred on the 850-unit design width at y 50, the knob 6 above it;
// W and w are the widths of the Track_mc and Fader_btn pictures as the pack lists them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/surah_catalogue.h"
#include "platform/base/trace.h"
#include "platform/scene/text_field.h"
#include "platform/services/runtime.h"
#include "tests/support/app_fixture.h"
#include "tests/support/pack_copy.h"

namespace lumisa {
namespace {

using testing::AppFixture;

class TafsirApp : public AppFixture {
 public:
  using AppFixture::AppFixture;

  double W() { return image_width("Track_mc"); }
  double w() { return image_width("Fader_btn"); }
  double track_x() { return 425 - W() / 2; }
  platform::Node& knob() { return *state().seek_knob; }
  // Where a finger takes the knob: the middle of its touch area.
  platform::Point knob_grip() {
    const platform::Rect r = knob().stage_bounds();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // Presses the knob, moves the finger by `dx` and lets go `release_dy` below that point.
  void drag_knob_by(double dx, double release_dy = 0) {
    const platform::Point grip = knob_grip();
    press(grip);
    move({grip.x + dx, grip.y});
    release({grip.x + dx, grip.y + release_dy});
  }
  bool anywhere_on_stage(const std::shared_ptr<platform::Node>& node) {
    return node && node->on_stage();
  }
};

std::vector<std::string> sound_lines(const std::vector<std::string>& lines) {
  return AppFixture::starting_with(lines, "sound-");
}

struct LayoutCase {
  int surah, part;
  int first;  // verse index of the first gift
  int gifts;
  const char* track;
};

class TafsirLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TafsirLayout, LaysOutEveryGiftOfThePartAndPlaysItsTrackFromZero) {
  const auto& c = GetParam();
  TafsirApp app;
  app.enter(c.surah, c.part);
  app.turns(5);
  app.take_trace();
  app.tap("B_Tafser");
  const auto& s = app.state();

  EXPECT_EQ(s.verse_index, c.first);
  ASSERT_EQ(s.gift_list.size(), static_cast<size_t>(c.gifts));
  for (int i = 0; i < c.gifts; ++i) {
    EXPECT_EQ(s.gift_list[static_cast<size_t>(i)]->verse_index, c.first + i);
    EXPECT_TRUE(app.on_screen(s.gift_list[static_cast<size_t>(i)]->clip)) << i;
  }
  EXPECT_FALSE(app.on_screen(s.verse_picture));

  EXPECT_EQ(s.tafsir_tracks, std::vector<std::string>{c.track});
  ASSERT_EQ(s.tafsir_sounds.size(), 2u);
  ASSERT_TRUE(s.tafsir_sounds[1]);
  EXPECT_EQ(s.tafsir_sounds[1]->name, c.track);
  EXPECT_TRUE(s.playing);
  EXPECT_EQ(s.recitation_channel.sound_name(), c.track);
  EXPECT_TRUE(s.recitation_channel.live());

  const std::string x = platform::format_real(app.track_x());
  const auto lines = app.take_trace();
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l); };
  const auto cleared = at("sound-stop-all");
  const auto track = at("add track_mc Track_mc " + x + " 50");
  const auto logged = at("log " + x);
  const auto knob = at("add fader_btn Fader_btn " + x + " 44");
  const auto played = at(std::string("sound-play ") + c.track + " 0");
  ASSERT_NE(played, lines.end());
  EXPECT_TRUE(cleared < track && track < logged && logged < knob && knob < played);
  // The last gift laid out comes before the seek bar.
  const auto gift_logs = AppFixture::starting_with(lines, "log " + std::to_string(c.surah) + " ");
  ASSERT_EQ(gift_logs.size(), static_cast<size_t>(c.gifts));
  EXPECT_LT(at(gift_logs.back()), track);

  // The tick of that same turn found the track at 0: the knob stands 3 left of the track's end.
  EXPECT_DOUBLE_EQ(s.recitation_channel.position(), 0);
  EXPECT_DOUBLE_EQ(app.knob().x(), app.track_x() - 3);
  EXPECT_DOUBLE_EQ(app.knob().y(), 44);

  // The gifts of tafsir mode answer no press.
  app.tap_gift(c.gifts - 1);
  EXPECT_TRUE(sound_lines(app.take_trace()).empty());
  EXPECT_EQ(s.recitation_channel.sound_name(), c.track);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, TafsirLayout,
    ::testing::Values(LayoutCase{78, 1, 0, 6, "T_078_01"}, LayoutCase{78, 2, 1, 11, "T_078_02"},
                      LayoutCase{1, 1, 0, 7, "T_001_01"}, LayoutCase{112, 1, 0, 5, "T_112_01"}),
    [](const auto& info) {
      return "S" + std::to_string(info.param.surah) + "P" + std::to_string(info.param.part);
    });

struct PartCase {
  int surah, part;
};

std::vector<PartCase> every_part() {
  std::vector<PartCase> out;
  for (const auto& s : catalogue::SurahCatalogue::surahs())
    for (int p = 1; p <= s.part_count; ++p) out.push_back({s.number, p});
  return out;
}

class TafsirAndBookEveryPart : public ::testing::TestWithParam<PartCase> {};

// The buttons of all 38 layouts, and the track of each of the 85 parts.
TEST_P(TafsirAndBookEveryPart, TafsirPlaysThePartsOwnTrackAndBookLaysOutTheSameGifts) {
  const auto [surah, part] = GetParam();
  TafsirApp app;
  app.enter(surah, part);
  const int first = part == 1 ? 0 : 1;
  const int last = static_cast<int>(app.state().verse_sounds.size()) - 1;
  char track[16];
  std::snprintf(track, sizeof track, "T_%03d_%02d", surah, part);
  app.take_trace();
  app.tap("B_Tafser");
  EXPECT_TRUE(AppFixture::contains(app.take_trace(), std::string("sound-play ") + track + " 0"));
  EXPECT_EQ(app.state().recitation_channel.sound_name(), track);
  EXPECT_EQ(app.gifts_on_screen(), last - first + 1);
  EXPECT_TRUE(app.on_screen(app.state().seek_knob));

  // No gift laid out may take the finger off the book button (the hit test goes by the
  // pictures' rectangles).
  const platform::Node* book = app.control("B_Book");
  ASSERT_NE(book, nullptr);
  for (const platform::Node* hit = app.stage().hit_test(app.centre("B_Book")); hit != book;
       hit = hit->parent()) {
    if (hit == nullptr) break;
    for (const auto& g : app.state().gift_list)
      if (hit == g->clip.get())
        FAIL() << "B_Book is covered by the gift " << g->clip->symbol() << " of verse "
               << g->verse_index;
  }
  app.tap("B_Book");
  const auto& gifts = app.state().gift_list;
  ASSERT_EQ(gifts.size(), static_cast<size_t>(last - first + 1));
  for (size_t i = 0; i < gifts.size(); ++i)
    EXPECT_EQ(gifts[i]->verse_index, first + static_cast<int>(i));
  EXPECT_EQ(app.gifts_on_screen(), last - first + 1);
  EXPECT_FALSE(app.on_screen(app.state().seek_knob));
  EXPECT_EQ(app.services().audio.live_channels(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, TafsirAndBookEveryPart, ::testing::ValuesIn(every_part()),
                         [](const auto& info) {
                           return "S" + std::to_string(info.param.surah) + "P" +
                                  std::to_string(info.param.part);
                         });

TEST(Tafsir, TheKnobStandsAtHalfTheTravelAtHalfTheTrack) {
  TafsirApp app;
  app.enter(78, 2);
  app.tap("B_Tafser");
  const double length = app.sound_ms("T_078_02");
  app.advance_time_ms(length / 2);
  app.turns(1);
  const double travel = app.W() - app.w();
  // Within what one more tick of playing moves it.
  EXPECT_NEAR(app.knob().x(), app.track_x() + travel / 2 - 3,
              travel * 2 * platform::kTickMs / length);
  EXPECT_DOUBLE_EQ(app.knob().y(), 44);
}

struct BoundCase {
  const char* name;
  double dx;          // how far the finger moves from where it took the knob
  double release_dy;  // where it lifts, below that point
  double share;       // of the track, where the play resumes
};

TEST(Tafsir, ReleaseAtTheBoundsResumesAtTheirShareOfTheTrack) {
  // The left bound is the track's x + 1, so it resumes a 1/(W - w) share in, not at 0; the right
  // bound resumes at the very end. The left drag lifts outside the window, the right one off the
  // knob: the release anywhere takes both.
  TafsirApp probe;
  const double travel = probe.W() - probe.w();
  const BoundCase cases[] = {{"left", -600, 0, 1 / travel}, {"right", 900, 300, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TafsirApp app;
    app.enter(78, 2);
    app.tap("B_Tafser");
    app.turns(10);
    const double length = app.sound_ms("T_078_02");
    app.take_trace();
    app.drag_knob_by(c.dx, c.release_dy);
    const double resumed = c.share * length;
    EXPECT_NEAR(app.state().seek_target_ms, resumed, 1e-6);
    EXPECT_FALSE(app.state().dragging);
    std::vector<std::string> expected{
        "sound-stop T_078_02",
        "sound-play T_078_02 " + platform::format_real(app.state().seek_target_ms)};
    // Played from its very end, the track is over at once, and its end does nothing.
    if (c.share == 1) expected.push_back("sound-complete T_078_02");
    EXPECT_EQ(sound_lines(app.take_trace()), expected);
    // It settles 3 units left of where it was let go (within one sample of the seek).
    const double let_go = app.track_x() + c.share * travel;
    EXPECT_NEAR(app.knob().x(), let_go - 3, 1e-3);
    app.turns(30);
    EXPECT_TRUE(sound_lines(app.take_trace()).empty());
    if (c.share == 1) {
      // The knob rests at the right end less 3.
      EXPECT_NEAR(app.knob().x(), let_go - 3, 1e-9);
      EXPECT_TRUE(app.state().playing);
      EXPECT_EQ(app.gifts_on_screen(), 11);
    }
  }
}

TEST(Tafsir, WhileHeldTheKnobStaysAndTheSoundPlaysOnUntilTheRelease) {
  TafsirApp app;
  app.enter(78, 2);
  app.tap("B_Tafser");
  app.turns(10);
  const platform::Channel channel = app.state().recitation_channel;
  const platform::Point grip = app.knob_grip();
  const double offset = grip.x - app.knob().x();
  app.take_trace();
  app.press(grip);
  app.move({300, grip.y + 40});  // the knob keeps its y
  EXPECT_TRUE(app.state().dragging);
  EXPECT_DOUBLE_EQ(app.knob().x(), 300 - offset);
  EXPECT_DOUBLE_EQ(app.knob().y(), 44);
  const double before = channel.position();
  app.turns(30);
  EXPECT_DOUBLE_EQ(app.knob().x(), 300 - offset);
  EXPECT_TRUE(channel.live());
  EXPECT_NEAR(channel.position() - before, 1000, platform::kTickMs);
  EXPECT_TRUE(sound_lines(app.take_trace()).empty());

  app.release({300, grip.y + 40});
  const double expected =
      (300 - offset - app.track_x()) / (app.W() - app.w()) * app.sound_ms("T_078_02");
  EXPECT_NEAR(app.state().seek_target_ms, expected, 1e-6);
  EXPECT_FALSE(channel.live());
  EXPECT_EQ(sound_lines(app.take_trace()),
            (std::vector<std::string>{"sound-stop T_078_02",
                                      "sound-play T_078_02 " + platform::format_real(expected)}));
}

TEST(Tafsir, AfterTheEndTheKnobRestsAtTheRightAndADragPlaysAgain) {
  TafsirApp app;
  app.enter(112, 1);
  app.tap("B_Tafser");
  const double length = app.sound_ms("T_112_01");
  app.take_trace();
  app.advance_time_ms(length + 100);
  app.turns(30);
  EXPECT_EQ(sound_lines(app.take_trace()), std::vector<std::string>{"sound-complete T_112_01"});
  const double right = app.track_x() + app.W() - app.w() - 3;
  EXPECT_DOUBLE_EQ(app.knob().x(), right);
  EXPECT_TRUE(app.state().playing);
  EXPECT_EQ(app.gifts_on_screen(), 5);

  app.drag_knob_by(-(app.W() - app.w()) / 2);
  const auto lines = sound_lines(app.take_trace());
  ASSERT_EQ(lines.size(), 1u);  // the ended channel has nothing to stop
  EXPECT_EQ(lines[0], "sound-play T_112_01 " + platform::format_real(app.state().seek_target_ms));
  // The knob rested 3 left of the right end, so it was let go 3 left of the middle.
  const double travel = app.W() - app.w();
  EXPECT_NEAR(app.state().seek_target_ms, (travel / 2 - 3) / travel * length, 1e-6);
  EXPECT_TRUE(app.state().recitation_channel.live());
  app.turns(30);
  EXPECT_LT(app.knob().x(), right);
}

// Read from the right (Arabic), the bar runs the other way: the knob starts at the track's right
// end (x + W - w), settles 3 right of where the position puts it, moves right to left as the
// sound plays, the groove fills from the right, and a drag seeks to the share measured from the
// right end. Worked out from the left-to-right figures reflected within the knob's travel.
TEST(TafsirRightToLeft, TheKnobRunsFromTheRightAndASeekCountsFromTheRightEnd) {
  const testing::AppSetup arabic{1, std::nullopt,
                                 [](platform::RunOptions& o) { o.settings.language = "ar"; }};
  TafsirApp app(arabic);
  app.enter(78, 2);
  app.tap("B_Tafser");
  const double travel = app.W() - app.w();
  const double right_end = app.track_x() + travel;
  EXPECT_DOUBLE_EQ(app.knob().x(), right_end + 3) << "the tick at 0 of the track";
  EXPECT_DOUBLE_EQ(app.knob().y(), 44);

  const double length = app.sound_ms("T_078_02");
  app.advance_time_ms(length / 2);
  app.turns(1);
  EXPECT_NEAR(app.knob().x(), right_end - travel / 2 + 3, travel * 2 * platform::kTickMs / length);
  // Half the 33 steps (16.5, rounded away from zero: 17) filled from the right: state 18.
  platform::Clip& track = *app.state().seek_track;
  EXPECT_EQ(track.current_state(), 18);
  ASSERT_EQ(track.children().size(), 2u);
  EXPECT_EQ(track.children()[1]->asset(), "track_fill_17_rtl");

  struct Seek {
    const char* name;
    double to_x;   // where the knob is let go, from the track's x
    double share;  // of the track, where the play resumes
  };
  // A quarter of the travel in from the right end is a quarter of the track; the left bound
  // (the track's x) is its end; the right bound stops 1 short of the right end: 1/travel in.
  const Seek seeks[] = {{"a quarter", travel * 3 / 4, 0.25},
                        {"the left bound", -600, 1},
                        {"the right bound", travel + 600, 1 / travel}};
  for (const Seek& c : seeks) {
    SCOPED_TRACE(c.name);
    app.take_trace();
    app.drag_knob_by(app.track_x() + c.to_x - app.knob().x());
    EXPECT_NEAR(app.state().seek_target_ms, c.share * length, 1e-6);
    const auto lines = sound_lines(app.take_trace());
    const std::string played = "sound-play T_078_02 " + platform::format_real(c.share * length);
    EXPECT_NE(std::find(lines.begin(), lines.end(), played), lines.end()) << played;
  }
}

// Left to right the groove fills from the left, in the pictures it always had.
TEST(Tafsir, TheGrooveFillsFromTheLeftInEnglish) {
  TafsirApp app;
  app.enter(78, 2);
  app.tap("B_Tafser");
  app.advance_time_ms(app.sound_ms("T_078_02") / 2);
  app.turns(1);
  platform::Clip& track = *app.state().seek_track;
  EXPECT_EQ(track.current_state(), 18);
  ASSERT_EQ(track.children().size(), 2u);
  EXPECT_EQ(track.children()[1]->asset(), "track_fill_17");
}

TEST(Tafsir, TafsirTwiceLeavesOneSetOfGiftsAndOneTrackFromZero) {
  TafsirApp app;
  app.enter(78, 1);
  app.tap("B_Tafser");
  app.turns(30);
  const auto first_gifts = app.state().gift_list;
  app.take_trace();
  app.tap("B_Tafser");
  EXPECT_EQ(app.state().gift_list.size(), 6u);
  EXPECT_EQ(app.gifts_on_screen(), 6);
  for (const auto& g : first_gifts) EXPECT_FALSE(app.on_screen(g->clip));
  platform::Node* screen = app.stage().screen();
  EXPECT_EQ(std::count_if(screen->children().begin(), screen->children().end(),
                          [](const auto& n) { return n->name() == "fader_btn"; }),
            1);
  EXPECT_EQ(app.services().audio.live_channels(), 1u);
  const auto plays = AppFixture::starting_with(app.take_trace(), "sound-play");
  EXPECT_EQ(plays, std::vector<std::string>{"sound-play T_078_01 0"});
  // Registering again changed nothing: each handler runs once per event.
  auto once = [](const std::vector<std::string>& keys, const std::string& key) {
    return std::count(keys.begin(), keys.end(), key) == 1;
  };
  EXPECT_TRUE(
      once(app.stage().root().handler_keys(platform::EventType::Tick), "enterFrameHandler"));
  EXPECT_TRUE(
      once(app.stage().root().handler_keys(platform::EventType::Release), "dragReleaseHandler"));
  EXPECT_TRUE(once(app.knob().handler_keys(platform::EventType::Press), "dragPressHandler"));
}

TEST(Tafsir, AReleaseWithNoPressChangesNothingAlsoAfterLeaving) {
  TafsirApp app;
  app.enter(78, 2);
  app.tap("B_Tafser");
  app.turns(5);
  app.take_trace();
  app.release(app.knob_grip());
  app.release({600, 300});
  EXPECT_TRUE(sound_lines(app.take_trace()).empty());
  EXPECT_DOUBLE_EQ(app.state().seek_target_ms, 0);
  EXPECT_FALSE(app.state().dragging);

  app.tap("B_Agin_part");
  const platform::Channel verse = app.state().recitation_channel;
  app.take_trace();
  app.release({app.track_x() + 40, 70});
  EXPECT_TRUE(sound_lines(app.take_trace()).empty());
  EXPECT_TRUE(verse.live());
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_078006");
}

struct LeaveCase {
  int surah, part;
  const char* control;
};

class TafsirLeave : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(TafsirLeave, LeavesNoSeekBarAndNothingThatMoves) {
  const auto& c = GetParam();
  TafsirApp app;
  app.enter(c.surah, c.part);
  app.tap("B_Tafser");
  app.turns(10);
  const platform::Channel tafsir = app.state().recitation_channel;
  const auto track = app.state().seek_track;
  const auto knob = app.state().seek_knob;
  app.take_trace();
  app.tap(c.control);
  const auto lines = app.take_trace();
  EXPECT_FALSE(tafsir.live());
  EXPECT_TRUE(AppFixture::contains(lines, "remove track_mc Track_mc"));
  EXPECT_TRUE(AppFixture::contains(lines, "remove fader_btn Fader_btn"));
  EXPECT_FALSE(app.anywhere_on_stage(track));
  EXPECT_FALSE(app.anywhere_on_stage(knob));

  // Nothing on the screen shifts while whatever the control started goes on.
  std::vector<std::pair<double, double>> before;
  const bool surah_screen = app.state().back_key_ignored == 1;
  for (const auto& n : app.stage().screen()->children()) before.emplace_back(n->x(), n->y());
  app.turns(30);
  EXPECT_FALSE(app.anywhere_on_stage(knob));
  if (surah_screen) {
    std::vector<std::pair<double, double>> after;
    for (const auto& n : app.stage().screen()->children()) after.emplace_back(n->x(), n->y());
    EXPECT_EQ(after, before);
  }
  EXPECT_TRUE(AppFixture::starting_with(app.take_trace(), "add track_mc").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, TafsirLeave,
    ::testing::Values(LeaveCase{78, 2, "B_Agin_part"}, LeaveCase{78, 2, "B_Next_part"},
                      LeaveCase{78, 2, "B_Prevnt_part"}, LeaveCase{78, 2, "B_Book"},
                      LeaveCase{78, 2, "button_Return3"}, LeaveCase{105, 1, "button_Return105"}),
    [](const auto& info) {
      return "S" + std::to_string(info.param.surah) + "_" + std::string(info.param.control);
    });

// Bad input ----------------------------------------------------------------------------------

TEST(TafsirBadInput, ATrackThatCannotBeHadLeavesTheKnobAtTheLeftAndTheOtherControlsWorking) {
  testing::PackCopy pack([](nlohmann::json& m) { m["sounds"].erase("T_078_01"); });
  TafsirApp app(1, pack.dir());
  app.enter(78, 1);
  app.take_trace();
  app.tap("B_Tafser");
  app.turns(30);
  const auto lines = app.take_trace();
  EXPECT_EQ(AppFixture::starting_with(lines, "log sound T_078_01").size(), 1u);
  EXPECT_TRUE(AppFixture::starting_with(lines, "sound-play").empty());
  EXPECT_DOUBLE_EQ(app.knob().x(), app.track_x());
  EXPECT_EQ(app.gifts_on_screen(), 6);
  app.drag_knob_by(200);
  EXPECT_FALSE(app.state().dragging);
  EXPECT_TRUE(std::isfinite(app.state().seek_target_ms));
  app.tap("B_Agin_part");
  EXPECT_EQ(app.state().recitation_channel.sound_name(), "_001001");
  EXPECT_TRUE(app.state().recitation_channel.live());
}

TEST(TafsirBadInput, ATrackOfNoLengthKeepsTheKnobAtTheLeft) {
  testing::PackCopy pack([](nlohmann::json& m) { m["sounds"]["T_112_01"]["ms"] = 0; });
  TafsirApp app(1, pack.dir());
  app.enter(112, 1);
  app.tap("B_Tafser");
  app.turns(10);
  EXPECT_DOUBLE_EQ(app.knob().x(), app.track_x() - 3);
  app.drag_knob_by(300);
  EXPECT_DOUBLE_EQ(app.state().seek_target_ms, 0);
  app.turns(10);
  EXPECT_DOUBLE_EQ(app.knob().x(), app.track_x() - 3);
}

// Art ----------------------------------------------------------------------------------------

TEST(TafsirArt, TheKnobTakesAFingerAnywhereInA64UnitSquareAroundItsMiddle) {
  TafsirApp app;
  app.enter(78, 2);
  app.tap("B_Tafser");
  EXPECT_GE(app.w(), 64);
  const platform::Point grip = app.knob_grip();
  for (double dx : {-32.0, 0.0, 31.0})
    for (double dy : {-32.0, 0.0, 31.0}) {
      platform::Node* hit = app.stage().hit_test({grip.x + dx, grip.y + dy});
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->parent(), &app.knob()) << dx << " " << dy;
    }
}

// The card under the bar names the surah (in Arabic, as its screen's ribbon does) and, where it
// has parts, the part in the child's language; the next mode takes both away.
TEST(TafsirTitle, NamesTheSurahAndThePartInTheChildsLanguage) {
  struct Case {
    const char* language;
    int surah, part;
    const char* name;
    const char* part_words;  // empty: no part line
  };
  const Case cases[] = {
      {"en", 78, 2, "سورة النبإ", "Part 2 of 6"},
      {"ar", 80, 3, "سورة عبس", "المقطع 3 من 6"},
      {"fr", 96, 3, "سورة العلق", "Partie 3 sur 3"},
      {"en", 112, 1, "سورة الإخلاص", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " surah " + std::to_string(c.surah));
    testing::AppSetup setup;
    setup.configure = [&](platform::RunOptions& o) { o.settings.language = c.language; };
    AppFixture app(setup);
    app.enter(c.surah, c.part);
    app.tap("B_Tafser");
    auto* name = dynamic_cast<platform::TextField*>(app.control("tafsirName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->plain_text(), c.name);
    auto* part = dynamic_cast<platform::TextField*>(app.control("tafsirPart"));
    if (*c.part_words == 0) {
      EXPECT_EQ(part, nullptr);
    } else {
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(part->plain_text(), c.part_words);
      // Under the bar and over no gift.
      const platform::Rect r = part->stage_bounds(), bar = app.state().seek_track->stage_bounds();
      EXPECT_GE(r.y, bar.y + bar.h);
      for (const auto& gift : app.state().gift_list) {
        const platform::Rect g = gift->clip->stage_bounds();
        if (gift->clip->symbol() == "G001001") continue;  // the card's own frame
        EXPECT_FALSE(r.x < g.x + g.w && g.x < r.x + r.w && r.y < g.y + g.h && g.y < r.y + r.h)
            << gift->clip->symbol();
      }
    }
    app.tap("B_Agin_part");
    EXPECT_EQ(app.control("tafsirName"), nullptr);
    EXPECT_EQ(app.control("tafsirPart"), nullptr);
  }
}

}  // namespace
}  // namespace lumisa
