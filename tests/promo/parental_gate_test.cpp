// The parental gate, on by default: no link leaves the app until an adult has typed the gate's
// sum on its keypad; a wrong answer or the close button drops the link. Other tests run with the
// gate off, as a scripted run with --parental-gate off does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "promo/parental_gate.h"
#include "tests/support/app_fixture.h"

namespace lumisa::testing {
namespace {

class GatedApp : public AppFixture {
 public:
  GatedApp()
      : AppFixture({.seed = 7, .data_dir = std::nullopt, .configure = [](platform::RunOptions& o) {
                      o.settings = platform::default_settings();
                    }}) {}
  promo::ParentalGate* gate() { return root().links_out().gate(); }
  bool gate_open() { return gate() && gate()->is_open(); }
  std::string gate_text(const std::string& name) {
    auto* field = dynamic_cast<platform::TextField*>(on_gate(name));
    return field ? field->plain_text() : "(no " + name + ")";
  }
  // The sum as the adult reads it off the card.
  int sum_asked() {
    int a = 0, b = 0;
    const std::string question = gate_text("gateQuestion");
    EXPECT_EQ(std::sscanf(question.c_str(), "For grown-ups: what is %d + %d?", &a, &b), 2)
        << question;
    return a + b;
  }
  std::vector<std::string> urls() { return HeadlessApp::starting_with(take_trace(), "url"); }
  bool visible(std::string_view name) {
    platform::Node* node = on_gate(name);
    return node && node->visible();
  }
  // The corner's own gate, asked by holding the title's logo.
  void hold_logo() {
    const platform::Point logo = centre("titleLogo");
    press(logo);
    turns(60);
    release(logo);
  }
};

// Without any setting or option, the first link a child touches brings the gate, not the browser.
TEST(ParentalGate, IsOnByDefaultAndOnlyTheRightSumOpensTheLink) {
  GatedApp app;
  app.take_trace();
  app.tap(app.centre("ourApps1"));
  ASSERT_TRUE(app.gate_open());
  EXPECT_TRUE(app.urls().empty()) << "not yet";
  const int sum = app.sum_asked();
  ASSERT_GE(sum, 20);
  ASSERT_LE(sum, 99);
  // One wrong digit of two: the card goes away and nothing opens.
  app.type_on_gate(std::to_string(sum / 10) + std::to_string((sum % 10 + 1) % 10));
  EXPECT_FALSE(app.gate_open());
  EXPECT_TRUE(app.urls().empty());

  app.tap(app.centre("ourApps1"));
  ASSERT_TRUE(app.gate_open());
  const std::string right = std::to_string(app.sum_asked());
  app.type_on_gate(right.substr(0, 1));
  EXPECT_TRUE(app.gate_open()) << "one digit is not an answer yet";
  EXPECT_EQ(app.gate_text("gateEntry"), right.substr(0, 1));
  app.type_on_gate(right.substr(1));
  EXPECT_FALSE(app.gate_open());
  EXPECT_EQ(app.urls(), std::vector<std::string>{"url " + app.services().settings.developer_page});
}

// Guessing: every answer a child could type at random, against one sum. Of the 100 two-digit
// entries one passes, so a guess gets through one time in a hundred, not one in three.
TEST(ParentalGate, OneEntryInAHundredPasses) {
  GatedApp app;
  int passed = 0;
  for (int entry = 0; entry < 100; ++entry) {
    app.take_trace();
    app.tap(app.centre("ourApps1"));
    ASSERT_TRUE(app.gate_open());
    const int sum = app.sum_asked();
    // A new sum each time: try k types the sum shown plus k (mod 100), so the hundred tries
    // cover every two-digit entry once.
    const int typed = (sum + entry) % 100;
    app.type_on_gate((typed < 10 ? "0" : "") + std::to_string(typed));
    passed += static_cast<int>(app.urls().size());
    if (app.gate_open()) {
      // A third wrong answer in a row: the card says so; the next try waits out the rest.
      ASSERT_TRUE(app.visible("gateResting"));
      app.tap_on_gate("gateClose");
      app.turns(60 * 30);
    }
    ASSERT_FALSE(app.gate_open());
  }
  EXPECT_EQ(passed, 1);
}

// The questions a child meets: both numbers read off the card over many questions. Worked out by
// hand from the rule: a from 10 to 60 (51 values) and b from 10 to 39 (30 values) give 1530
// questions; a sum s is made by one a for each b such that 10 <= s - b <= 60, at most 30 of them
// (every b, for s from 49 to 70), so a fixed two-digit guess passes at most 30 / 1530 = 1 / 51 of
// the time, below 1 in 50. The draws seen stay inside those ranges and reach their ends.
TEST(ParentalGate, NoSumIsLikelierThanOneInFifty) {
  GatedApp app;
  int lowest_a = 100, highest_a = 0, lowest_b = 100, highest_b = 0;
  std::map<int, int> sums;
  constexpr int kQuestions = 3000;
  for (int i = 0; i < kQuestions; ++i) {
    app.tap(app.centre("ourApps1"));
    ASSERT_TRUE(app.gate_open());
    int a = 0, b = 0;
    const std::string question = app.gate_text("gateQuestion");
    ASSERT_EQ(std::sscanf(question.c_str(), "For grown-ups: what is %d + %d?", &a, &b), 2);
    lowest_a = std::min(lowest_a, a), highest_a = std::max(highest_a, a);
    lowest_b = std::min(lowest_b, b), highest_b = std::max(highest_b, b);
    ++sums[a + b];
    app.tap_on_gate("gateClose");
  }
  EXPECT_EQ(lowest_a, 10);
  EXPECT_EQ(highest_a, 60);
  EXPECT_EQ(lowest_b, 10);
  EXPECT_EQ(highest_b, 39);
  // The likeliest sums come up about 3000 / 51 = 59 times; under a rule of 1 in 28 it would be 107.
  int most = 0;
  for (const auto& [sum, times] : sums) most = std::max(most, times);
  EXPECT_LT(most, 90) << "a sum came up " << most << " times in " << kQuestions;
}

// Three wrong answers in a row rest the keypad of every gate for a minute and say so; the right
// answer typed then opens nothing. A right answer in between starts the count again.
TEST(ParentalGate, ThreeWrongAnswersRestEveryGateForAMinute) {
  GatedApp app;
  auto answer_wrong = [&app] {
    app.tap(app.centre("ourApps1"));
    ASSERT_TRUE(app.gate_open());
    const int sum = app.sum_asked();
    app.type_on_gate(std::to_string(sum == 99 ? 98 : sum + 1));
  };
  answer_wrong();
  answer_wrong();
  EXPECT_FALSE(app.gate_open()) << "two wrong answers only close the card";
  answer_wrong();
  ASSERT_TRUE(app.gate_open()) << "the third stays to say why";
  EXPECT_TRUE(app.visible("gateResting"));
  EXPECT_EQ(app.gate_text("gateResting"),
            "Three wrong answers: the keys rest for a minute. Try again in 60 seconds.");
  EXPECT_FALSE(app.visible("gateKey1"));
  app.tap_on_gate("gateClose");

  // Resting: the corner's gate rests too, and no key reaches the answer.
  app.turns(28 * 30);
  app.hold_logo();  // two seconds more
  ASSERT_TRUE(app.root().parents_gate().is_open());
  EXPECT_TRUE(app.visible("gateResting"));
  EXPECT_EQ(app.gate_text("gateResting"),
            "Three wrong answers: the keys rest for a minute. Try again in 30 seconds.");
  app.type_on_gate(std::to_string(app.root().parents_gate().answer()));
  EXPECT_EQ(app.control("parentsTitle"), nullptr) << "the corner stays shut";
  app.tap_on_gate("gateClose");
  app.take_trace();
  app.tap(app.centre("ourApps1"));
  ASSERT_TRUE(app.gate_open());
  EXPECT_TRUE(app.visible("gateResting"));
  app.type_on_gate(std::to_string(app.gate()->answer()));
  EXPECT_TRUE(app.urls().empty());
  app.tap_on_gate("gateClose");

  // A minute after the third wrong answer the keypad is back, and the right answer opens.
  app.turns(30 * 30);
  app.take_trace();
  app.tap(app.centre("ourApps1"));
  ASSERT_TRUE(app.gate_open());
  EXPECT_FALSE(app.visible("gateResting"));
  app.type_on_gate(std::to_string(app.sum_asked()));
  EXPECT_EQ(app.urls().size(), 1u);

  // Two wrong, one right, two wrong: never three in a row.
  answer_wrong();
  answer_wrong();
  app.tap(app.centre("ourApps1"));
  app.type_on_gate(std::to_string(app.sum_asked()));
  answer_wrong();
  answer_wrong();
  EXPECT_FALSE(app.gate_open());
  app.tap(app.centre("ourApps1"));
  EXPECT_FALSE(app.visible("gateResting"));
}

TEST(ParentalGate, CloseDropsTheLinkAndTheBannersAskToo) {
  GatedApp app;
  app.take_trace();
  app.tap(app.centre("banner1/p1_Button"));
  ASSERT_TRUE(app.gate_open());
  app.tap_on_gate("gateClose");
  EXPECT_FALSE(app.gate_open());
  app.turns(2);
  EXPECT_TRUE(app.urls().empty());
  EXPECT_NE(app.control("button_Start"), nullptr);
}

}  // namespace
}  // namespace lumisa::testing
