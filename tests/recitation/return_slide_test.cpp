// The surah screen's return button answers the finger's release, not only a whole tap on it: a
// finger put down elsewhere and slid onto it returns when it lifts there. Surah 105's own return
// answers clicks alone, so the same slide keeps it on its screen, which also shows that the slide
// makes no click.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/app_fixture.h"

namespace lumisa {
namespace {

using testing::AppFixture;

struct SlideCase {
  int surah;
  const char* button;
  bool returns;
};

TEST(ReturnButton, AFingerSlidOntoItReturnsWhenItLiftsThere) {
  const SlideCase cases[] = {{78, "button_Return3", true}, {105, "button_Return105", false}};
  for (const SlideCase& c : cases) {
    SCOPED_TRACE(c.button + std::string(" of surah ") + std::to_string(c.surah));
    AppFixture app;
    app.enter(c.surah, 1);
    platform::Node* button = app.control(c.button);
    ASSERT_NE(button, nullptr);
    const platform::Point on = app.centre(c.button);
    // On the background beside it.
    const platform::Point away{on.x + 100, on.y};
    for (const platform::Node* hit = app.stage().hit_test(away); hit; hit = hit->parent())
      ASSERT_NE(hit, button) << "the finger must go down off the button";
    app.take_trace();

    app.press(away);
    app.move({on.x + 50, on.y});
    app.move(on);
    app.release(on);
    app.turns(3);
    const auto entered = AppFixture::starting_with(app.take_trace(), "enter IndexScreen index");
    EXPECT_EQ(entered.size(), c.returns ? 1u : 0u);
    EXPECT_EQ(app.control("BL") != nullptr, c.returns);
    EXPECT_EQ(app.state().back_key_ignored, c.returns ? 0 : 1);
  }
}

}  // namespace
}  // namespace lumisa
