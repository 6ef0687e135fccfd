#include "platform/headless/fake_audio_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lumisa::platform {
namespace {

SoundPtr length_only(const char* name, double ms) {
  return std::make_shared<Sound>(Sound{name, ms, nullptr});
}

std::vector<ChannelId> ids(const std::vector<DeviceCompletion>& done) {
  std::vector<ChannelId> out;
  for (const auto& c : done) out.push_back(c.id);
  return out;
}

// On fake time the follow-on starts on the instant the sound before it ends, not on the tick
// that notices: the tick grid adds nothing between them.
TEST(FakeAudioDevice, FollowOnStartsOnTheInstantTheSoundEnds) {
  FakeClock clock;
  FakeAudioDevice device(clock);
  device.start(1, length_only("a", 100), 0);
  ASSERT_TRUE(device.set_follow_on(1, 2, length_only("b", 50)));
  clock.now_ms = 4 * 1000.0 / 30;  // the tick after a's end, 133.3 ms
  device.time_moved();
  EXPECT_EQ(ids(device.take_completions()), std::vector<ChannelId>{1});
  EXPECT_EQ(device.position_frames(2), 1600);  // 33.3 ms in
  clock.now_ms = 149.9;
  EXPECT_TRUE(device.take_completions().empty());
  clock.now_ms = 150;
  EXPECT_EQ(ids(device.take_completions()), std::vector<ChannelId>{2});

  // A follow-on shorter than the step of time ends within it, after the one it follows.
  device.start(3, length_only("c", 10), 0);
  ASSERT_TRUE(device.set_follow_on(3, 4, length_only("d", 10)));
  clock.now_ms = 200;
  EXPECT_EQ(ids(device.take_completions()), (std::vector<ChannelId>{3, 4}));
  EXPECT_FALSE(device.set_follow_on(4, 5, length_only("e", 10)));

  // Stopping the voice before it ends takes its follow-on with it.
  device.start(6, length_only("f", 10), 0);
  ASSERT_TRUE(device.set_follow_on(6, 7, length_only("g", 10)));
  device.stop(6);
  clock.now_ms = 300;
  EXPECT_TRUE(device.take_completions().empty());
  EXPECT_EQ(device.voices(), 0u);
}

}  // namespace
}  // namespace lumisa::platform
