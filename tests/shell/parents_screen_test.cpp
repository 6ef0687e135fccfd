// The parents' corner: reached by holding the title's logo for two seconds and passing the
// parental gate (whatever the build says of links), it sets how many times each verse is heard
// and resets the progress only when asked twice.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/scene/text_field.h"
#include "promo/parental_gate.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_dir.h"

namespace lumisa::testing {
namespace {

// Drives the parents' corner from the hold on the logo to the settings behind the gate, and checks
// it by what is visible, by the trace and by the fake sound. CornerApp adds the way in: hold_logo
// brings up the gate, answer_gate types on it, and enter_corner runs both and asserts that the
// corner came. Taking the trace empties it, so a test takes it just before the step it wants to
// look at. A second CornerApp over the same folder sees what the first one stored.
class CornerApp : public AppFixture {
 public:
  CornerApp() = default;
  static AppSetup over(const std::filesystem::path& data_dir) {
    AppSetup setup;
    setup.data_dir = data_dir;
    return setup;
  }
  // Over a data folder, so that a second one is the app started again.
  explicit CornerApp(const std::filesystem::path& data_dir) : AppFixture(over(data_dir)) {}
  // Each input runs a turn of its own, so the logo is held for the press's turn plus `ticks` more
  // before the release goes in; sliding off adds one for the move. On the logo, 58 puts the
  // release in turn 60 and 60 puts it in turn 62. The release is sent from where the pointer then
  // is.
  void hold_logo(int ticks, bool slide_off = false) {
    const platform::Point logo = centre("titleLogo");
    press(logo);
    if (slide_off) move({logo.x, logo.y + 200});
    turns(ticks);
    release(slide_off ? platform::Point{logo.x, logo.y + 200} : logo);
  }
  // Types `value` on the gate's keypad as two digits, as the grown-up does; false when it is no
  // two digits.
  bool answer_gate(int value) {
    if (value < 0 || value > 99) return false;
    // The gate's answer takes two keys, so a small number is padded: 7 is typed as 07, 42 as it
    // is. True means typed, not that the gate accepted it.
    type_on_gate((value < 10 ? "0" : "") + std::to_string(value));
    return true;
  }
  // The answer is read from the open gate itself, so the order is fixed: hold, check that it is
  // open, then type. A failed ASSERT here leaves only this helper, and the calling test runs on.
  void enter_corner() {
    hold_logo(60);
    ASSERT_TRUE(root().parents_gate().is_open());
    ASSERT_TRUE(answer_gate(root().parents_gate().answer()));
    ASSERT_NE(control("parentsTitle"), nullptr) << "the corner is shown";
  }
  // A control that is not there counts as not visible, so false covers both a hidden one and a
  // missing one.
  bool visible(const std::string& name) {
    platform::Node* node = control(name);
    return node && node->visible();
  }
  std::string message() {
    auto* field = dynamic_cast<platform::TextField*>(control("parentsMessage"));
    return field ? field->plain_text() : "(none)";
  }
};

struct HoldCase {
  const char* name;
  int ticks;
  bool slide_off;
  bool gate;
};

class LogoHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(LogoHold, OnlyTwoSecondsOnTheLogoAskTheGate) {
  const HoldCase& c = GetParam();
  CornerApp app;
  app.hold_logo(c.ticks, c.slide_off);
  EXPECT_EQ(app.root().parents_gate().is_open(), c.gate);
  EXPECT_NE(app.control("button_Start"), nullptr) << "the title stays until the gate is passed";
}

INSTANTIATE_TEST_SUITE_P(Holds, LogoHold,
                         ::testing::Values(HoldCase{"a_tap", 1, false, false},
                                           HoldCase{"just_short", 58, false, false},
                                           HoldCase{"two_seconds", 60, false, true},
                                           HoldCase{"slid_off_first", 90, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the logo is held a ring fills around it, a step of its 30 each two ticks of the 60-tick
// hold (15 after one second); it is gone once the finger lets go, and at rest.
TEST(ParentsCorner, ARingFillsAroundTheLogoWhileItIsHeldAndGoesOnRelease) {
  CornerApp app;
  auto* ring = dynamic_cast<platform::Clip*>(app.control("parentsHoldRing"));
  ASSERT_NE(ring, nullptr);
  EXPECT_FALSE(ring->visible()) << "at rest";
  const platform::Point logo = app.centre("titleLogo");
  app.press(logo);
  app.turns(1);
  EXPECT_TRUE(ring->visible());
  EXPECT_EQ(ring->current_state(), 1);
  app.turns(29);
  EXPECT_TRUE(ring->visible());
  EXPECT_EQ(ring->current_state(), 15) << "one second into the hold";
  ASSERT_EQ(ring->children().size(), 1u);
  EXPECT_EQ(ring->children()[0]->asset(), "hold_ring_15");
  app.release(logo);
  app.turns(1);
  EXPECT_FALSE(ring->visible());
  EXPECT_EQ(ring->current_state(), 1);
  EXPECT_FALSE(app.root().parents_gate().is_open());
}

TEST(ParentsCorner, AWrongAnswerKeepsTheTitleAndTheRightOneOpensTheCorner) {
  CornerApp app;
  app.take_trace();
  app.hold_logo(60);
  ASSERT_TRUE(app.root().parents_gate().is_open());
  const int right = app.root().parents_gate().answer();
  bool answered_wrong = false;
  // The first offset that stays within two digits is used and the rest are skipped. For an answer
  // of 5, -15 and -5 are refused and 15 is typed; for 42 it is 22 straight away.
  for (int off : {-20, -10, 10, 20})
    if (!answered_wrong) answered_wrong = app.answer_gate(right + off);
  ASSERT_TRUE(answered_wrong);
  EXPECT_FALSE(HeadlessApp::contains(app.take_trace(), "enter ParentsScreen corner"));
  EXPECT_NE(app.control("button_Start"), nullptr);

  app.hold_logo(60);
  ASSERT_TRUE(app.answer_gate(app.root().parents_gate().answer()));
  EXPECT_TRUE(HeadlessApp::contains(app.take_trace(), "enter ParentsScreen corner"));
  app.tap("button_ReturnParents");
  app.turns(1);
  EXPECT_NE(app.control("button_Start"), nullptr) << "back on the title";
}

TEST(ParentsCorner, TheChosenRepeatIsLitRememberedAndPlayed) {
  CornerApp app;
  app.enter_corner();
  EXPECT_TRUE(app.visible("repeatLit1")) << "one hearing a verse, until a parent chooses";
  app.take_trace();
  app.tap("repeatButton3");
  EXPECT_TRUE(HeadlessApp::contains(app.take_trace(), "store-write preferences repeat 3"));
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(app.visible("repeatLit" + std::to_string(k)), k == 3) << k;

  // The opening verse was heard once as the part began; twice more, then the surah's first verse.
  app.enter(112, 1);
  // Drops the hearing that enter() started, so the three plays below are the second and third of
  // the opening verse and the first of _112001.
  app.take_trace();
  app.finish_verse();
  app.finish_verse();
  app.finish_verse();
  EXPECT_EQ(HeadlessApp::starting_with(app.take_trace(), "sound-play"),
            (std::vector<std::string>{"sound-play _001001 0", "sound-play _001001 0",
                                      "sound-play _112001 0"}));
}

TEST(ParentsCorner, ProgressIsForgottenOnlyWhenTheResetIsConfirmedTwice) {
  CornerApp app;
  app.enter(112, 1);
  app.finish_part();
  ASSERT_TRUE(app.root().progress().finished(112, 1));
  app.stage().deliver([&] { app.root().show_title_startup(); });
  app.turns(2);
  app.enter_corner();

  EXPECT_FALSE(app.visible("resetYes"));
  app.tap("resetProgressButton");
  EXPECT_EQ(app.message(), "Forget every finished part? The stars on the index go too.");
  app.tap("resetNoButton");
  EXPECT_FALSE(app.visible("resetYes"));
  EXPECT_TRUE(app.root().progress().finished(112, 1)) << "no keeps it";

  app.tap("resetProgressButton");
  app.tap("resetYesButton");
  EXPECT_EQ(app.message(), "Are you sure? This cannot be undone.");
  EXPECT_TRUE(app.root().progress().finished(112, 1)) << "one yes is not enough";
  app.take_trace();
  // The same button answers both questions: the first yes changed only the message, and this
  // second one does the forgetting.
  app.tap("resetYesButton");
  EXPECT_FALSE(app.root().progress().finished(112, 1));
  // Surah 112, part 1 is kept under 112_01; the 0 shows that the reset reaches the store and not
  // only the progress in memory.
  EXPECT_TRUE(HeadlessApp::contains(app.take_trace(), "store-write progress 112_01 0"));
  EXPECT_FALSE(app.visible("resetYes"));
  EXPECT_EQ(app.message(), "Progress reset: every part is new again.");
}

// The sound level steps down by a quarter and wraps to the loudest; the mute key silences it
// whatever the level and gives it back.
TEST(ParentsCorner, TheSoundLevelStepsDownAndTheMuteKeyKeepsIt) {
  CornerApp app;
  app.enter_corner();
  auto label = [&] {
    auto* field = dynamic_cast<platform::TextField*>(app.control("soundLevelLabel"));
    return field ? field->plain_text() : "(none)";
  };
  EXPECT_EQ(label(), "Sound: 100 %");
  // Five taps go once round and one step further: down to 25, back to 100 and on to 75. Ending at
  // 75 matters for the mute check below, which could not tell the chosen level from full sound if
  // both were 100. The gains are quarters, which a double holds exactly, so EXPECT_EQ will do.
  const struct {
    const char* words;
    double gain;
  } steps[] = {{"Sound: 75 %", 0.75},
               {"Sound: 50 %", 0.5},
               {"Sound: 25 %", 0.25},
               {"Sound: 100 %", 1},
               {"Sound: 75 %", 0.75}};
  for (const auto& step : steps) {
    app.tap("soundLevelButton");
    EXPECT_EQ(label(), step.words);
    EXPECT_EQ(app.backend().fake_audio().gain(), step.gain);
  }
  app.take_trace();
  app.inject_key(platform::Key::Mute);
  app.turns(1);
  EXPECT_EQ(app.backend().fake_audio().gain(), 0);
  app.inject_key(platform::Key::Mute);
  app.turns(1);
  EXPECT_EQ(app.backend().fake_audio().gain(), 0.75) << "the level chosen comes back";
  // The trace was emptied after the last tap on the level, so this write comes with the mute
  // presses and still carries the chosen 75.
  EXPECT_TRUE(HeadlessApp::contains(app.take_trace(), "store-write preferences volume 75"));

  app.tap("resetProgressButton");
  EXPECT_FALSE(app.visible("soundLevel")) << "the reset's answers stand in its place";
  app.tap("resetNoButton");
  EXPECT_TRUE(app.visible("soundLevel"));
}

struct CornerLanguage {
  const char* code;
  int button;  // languageButtonN, in the order the corner offers them
  const char* title;
  bool rtl;
  const char* face;  // of the words the layout has and of those the code writes
  const char* first_question;
};

class CornerLanguages : public ::testing::TestWithParam<CornerLanguage> {};

TEST_P(CornerLanguages, ALanguageChosenThereIsSpokenAtOnceAndRemembered) {
  const CornerLanguage& c = GetParam();
  CornerApp app;
  app.enter_corner();
  EXPECT_TRUE(app.visible("languageLit1")) << "English, the layouts' own, until one is chosen";
  app.take_trace();
  app.tap("languageButton" + std::to_string(c.button));
  const auto lines = app.take_trace();
  // The stored choice counts from 0 and the buttons from 1, so button 4, Urdu, is written as 3.
  EXPECT_TRUE(HeadlessApp::contains(
      lines, "store-write preferences language " + std::to_string(c.button - 1)));
  EXPECT_TRUE(HeadlessApp::contains(lines, "enter ParentsScreen corner")) << "made anew";
  // Looked up only after the tap: the corner was made anew, and a field fetched before it would
  // belong to the old one.
  auto* title = dynamic_cast<platform::TextField*>(app.control("parentsTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->plain_text(), c.title);
  EXPECT_EQ(title->right_to_left(), c.rtl);
  EXPECT_EQ(title->font(), c.face);
  for (int k = 1; k <= 6; ++k)
    EXPECT_EQ(app.visible("languageLit" + std::to_string(k)), k == c.button) << k;
  app.tap("resetProgressButton");
  EXPECT_EQ(app.message(), c.first_question);
  auto* message = dynamic_cast<platform::TextField*>(app.control("parentsMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->right_to_left(), c.rtl);
  EXPECT_EQ(message->font(), c.face) << "the code's words are in the language's face too";
}

// Urdu is the one here whose face is not sans, and Arabic shows that right to left does not by
// itself mean another face.
INSTANTIATE_TEST_SUITE_P(
    Buttons, CornerLanguages,
    ::testing::Values(
        CornerLanguage{"ar", 2, "ركن الوالدين", true, "sans",
                       "هل تمسح كل الأجزاء المنتهية؟ ستختفي نجومها من الفهرس أيضًا."},
        CornerLanguage{"ur", 4, "والدین کا گوشہ", true, "arabic",
                       "کیا مکمل کیے گئے سب حصے بھلا دیے جائیں؟ فہرست پر ان کے ستارے بھی مٹ جائیں "
                       "گے۔"},
        CornerLanguage{"tr", 5, "Ebeveyn köşesi", false, "sans",
                       "Biten bütün bölümler unutulsun mu? Yıldızları da silinir."},
        CornerLanguage{"id", 6, "Pojok orang tua", false, "sans",
                       "Lupakan semua bagian yang selesai? Bintangnya juga hilang."}),
    [](const auto& info) { return std::string(info.param.code); });

// The interface sounds switched off in the corner stay off for every touch, and still after the
// app is started again on the same store; switched on, a touch is heard again.
TEST(ParentsCorner, TheEffectsSwitchTurnsTouchSoundsOffAndItIsKeptAcrossARestart) {
  // Declared before both runs, so the folder outlives them. The first app stands in a block of its
  // own and is gone before the second opens the same files.
  TempDir dir;
  auto effects = [](const std::vector<std::string>& lines) {
    return HeadlessApp::starting_with(lines, "effect ");
  };
  {
    CornerApp app(dir.path());
    app.enter_corner();
    EXPECT_TRUE(app.visible("effectsOnLabel"));
    EXPECT_FALSE(app.visible("effectsOffLabel"));
    app.take_trace();
    app.tap("effectsButton");
    const auto lines = app.take_trace();
    EXPECT_TRUE(HeadlessApp::contains(lines, "store-write preferences effects 0"));
    EXPECT_EQ(effects(lines), std::vector<std::string>{"effect fx_touch"})
        << "the press that turns them off is still heard";
    EXPECT_FALSE(app.visible("effectsOnLabel"));
    EXPECT_TRUE(app.visible("effectsOffLabel"));
    app.tap("repeatButton2");
    app.tap("soundLevelButton");
    EXPECT_EQ(effects(app.take_trace()), std::vector<std::string>{});
  }
  CornerApp again(dir.path());
  again.take_trace();
  again.enter_corner();
  EXPECT_FALSE(again.visible("effectsOnLabel"));
  EXPECT_TRUE(again.visible("effectsOffLabel")) << "remembered";
  again.tap("repeatButton1");
  // The trace runs from before the hold, so this covers the logo, the gate's keys and the repeat
  // button: none of them may sound.
  EXPECT_EQ(effects(again.take_trace()), std::vector<std::string>{});
  again.tap("effectsButton");
  // Taking the trace here also drops whatever the switching on itself played, so the one sound
  // expected below is that of repeatButton2.
  EXPECT_TRUE(HeadlessApp::contains(again.take_trace(), "store-write preferences effects 1"));
  EXPECT_TRUE(again.visible("effectsOnLabel"));
  again.tap("repeatButton2");
  EXPECT_EQ(effects(again.take_trace()), std::vector<std::string>{"effect fx_touch"});

  // The reset's answers stand in the switch's place while the question is asked.
  again.tap("resetProgressButton");
  EXPECT_FALSE(again.visible("effects"));
  again.tap("resetNoButton");
  EXPECT_TRUE(again.visible("effects"));
}

}  // namespace
}  // namespace lumisa::testing
