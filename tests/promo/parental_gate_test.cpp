// The parental gate, in a build that asks for it: no link leaves the app until an adult has done
// the gate's sum; a wrong answer or the close button drops the link. Without the setting (the
// default) links open at once, as the other tests show.

#include <gtest/gtest.h>

#include <string>

#include "promo/parental_gate.h"
#include "tests/support/app_fixture.h"

namespace lumisa::testing {
namespace {

class GatedApp : public HeadlessApp {
 public:
  GatedApp()
      : HeadlessApp(7, LUMISA_TEST_PACK, std::nullopt, "none",
                    [](platform::RunOptions& o) { o.settings.parental_gate = true; }) {
    runtime().start();
    turns(2);
  }
  void turns(int n) {
    for (int i = 0; i < n; ++i) {
      backend().wait_until(runtime().next_tick_ms());
      runtime().turn();
    }
  }
  void tap(platform::Point p) {
    inject(platform::InputKind::Press, p);
    turns(1);
    inject(platform::InputKind::Release, p);
    turns(1);
  }
  promo::ParentalGate& gate() { return *root().links_out().gate(); }
  platform::Node* on_gate(const std::string& name) { return stage().overlay().find(name); }
  platform::Point gate_centre(const std::string& name) {
    const platform::Rect r = on_gate(name)->stage_bounds();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // The answer button whose label reads `value`; empty when none does.
  std::string answer_button(int value) {
    for (int k = 1; k <= 3; ++k) {
      auto* label = dynamic_cast<platform::TextField*>(on_gate("gateLabel" + std::to_string(k)));
      if (label && label->plain_text() == std::to_string(value))
        return "gateAnswer" + std::to_string(k);
    }
    return {};
  }
};

TEST(ParentalGate, TheRightSumOpensTheLinkAndNothingElseDoes) {
  GatedApp app;
  app.take_trace();
  app.tap(app.centre("ourApps1"));
  ASSERT_TRUE(app.gate().showing());
  EXPECT_TRUE(HeadlessApp::starting_with(app.take_trace(), "url").empty()) << "not yet";
  auto* question = dynamic_cast<platform::TextField*>(app.on_gate("gateQuestion"));
  ASSERT_NE(question, nullptr);
  // Work the sum out from the question the adult reads.
  int a = 0, b = 0;
  ASSERT_EQ(std::sscanf(question->plain_text().c_str(), "For grown-ups: what is %d + %d?", &a, &b),
            2)
      << question->plain_text();
  std::string wrong;
  for (int off : {-20, -10, 10, 20})
    if (wrong.empty()) wrong = app.answer_button(a + b + off);
  ASSERT_FALSE(wrong.empty());
  app.tap(app.gate_centre(wrong));
  EXPECT_FALSE(app.gate().showing());
  EXPECT_TRUE(HeadlessApp::starting_with(app.take_trace(), "url").empty());

  app.tap(app.centre("ourApps1"));
  ASSERT_TRUE(app.gate().showing());
  question = dynamic_cast<platform::TextField*>(app.on_gate("gateQuestion"));
  ASSERT_EQ(std::sscanf(question->plain_text().c_str(), "For grown-ups: what is %d + %d?", &a, &b),
            2);
  const std::string right = app.answer_button(a + b);
  ASSERT_FALSE(right.empty());
  app.tap(app.gate_centre(right));
  EXPECT_FALSE(app.gate().showing());
  EXPECT_EQ(HeadlessApp::starting_with(app.take_trace(), "url"),
            std::vector<std::string>{"url " + app.services().settings.developer_page});
}

TEST(ParentalGate, CloseDropsTheLinkAndTheBannersAskToo) {
  GatedApp app;
  app.take_trace();
  app.tap(app.centre("banner1/p1_Button"));
  ASSERT_TRUE(app.gate().showing());
  app.tap(app.gate_centre("gateClose"));
  EXPECT_FALSE(app.gate().showing());
  app.turns(2);
  EXPECT_TRUE(HeadlessApp::starting_with(app.take_trace(), "url").empty());
  EXPECT_NE(app.control("button_Start"), nullptr);
}

}  // namespace
}  // namespace lumisa::testing
