// The parental gate, on by default: no link leaves the app until an adult has typed the gate's
// sum on its keypad; a wrong answer or the close button drops the link. Other tests run with the
// gate off, as a scripted run with --parental-gate off does.

#include <gtest/gtest.h>

#include <cstdio>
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
};

// Without any setting or option, the first link a child touches brings the gate, not the browser.
TEST(ParentalGate, IsOnByDefaultAndOnlyTheRightSumOpensTheLink) {
  GatedApp app;
  app.take_trace();
  app.tap(app.centre("ourApps1"));
  ASSERT_TRUE(app.gate_open());
  EXPECT_TRUE(app.urls().empty()) << "not yet";
  const int sum = app.sum_asked();
  ASSERT_GE(sum, 24);
  ASSERT_LE(sum, 78);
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
    ASSERT_FALSE(app.gate_open());
    passed += static_cast<int>(app.urls().size());
  }
  EXPECT_EQ(passed, 1);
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
