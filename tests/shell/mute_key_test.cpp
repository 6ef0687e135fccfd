// The desktop's `m`: all sound off and on again, on any screen, remembered at the next launch;
// sounds still play and end on time, unheard.

#include <gtest/gtest.h>

#include "tests/support/app_fixture.h"
#include "tests/support/temp_dir.h"

namespace lumisa::testing {
namespace {

TEST(MuteKey, TurnsEverySoundOffAndOnAndIsRemembered) {
  TempDir data;
  {
    HeadlessApp app(1, LUMISA_TEST_PACK, data.path());
    ASSERT_TRUE(app.runtime().start());
    EXPECT_EQ(app.backend().fake_audio().gain(), 1);
    app.take_trace();
    app.inject_key(platform::Key::Mute);
    app.runtime().turn();
    EXPECT_EQ(app.backend().fake_audio().gain(), 0);
    const auto lines = app.take_trace();
    EXPECT_TRUE(HeadlessApp::contains(lines, "store-write preferences muted 1"));
    EXPECT_TRUE(HeadlessApp::contains(lines, "log sound muted"));
    EXPECT_FALSE(app.quit_requested()) << "not a back key";
  }
  HeadlessApp next(1, LUMISA_TEST_PACK, data.path());
  ASSERT_TRUE(next.runtime().start());
  EXPECT_EQ(next.backend().fake_audio().gain(), 0) << "still muted at the next launch";
  next.inject_key(platform::Key::Mute);
  next.runtime().turn();
  EXPECT_EQ(next.backend().fake_audio().gain(), 1);
}

}  // namespace
}  // namespace lumisa::testing
