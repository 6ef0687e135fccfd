#include "platform/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumisa::platform {
namespace {

std::shared_ptr<const Pcm> pcm(int channels, std::vector<int16_t> samples) {
  auto p = std::make_shared<Pcm>();
  p->channels = channels;
  p->samples = std::move(samples);
  return p;
}

std::vector<int16_t> mix(Mixer& m, int frames, std::vector<ChannelId>* ended = nullptr) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0x5555);  // junk: all must be written
  auto e = m.mix(out.data(), frames);
  if (ended) *ended = e;
  return out;
}

TEST(Mixer, OverlappingPlaysAndAStopSampleBySample) {
  Mixer m;
  // A: mono, 6 frames. B: stereo, 4 frames, started from its second frame.
  m.start(1, pcm(1, {100, 200, 300, 400, 500, 600}), 0);
  m.start(2, pcm(2, {-1, -2, 10, 20, 11, 21, 12, 22}), 1);
  std::vector<ChannelId> ended;

  EXPECT_EQ(mix(m, 2, &ended), (std::vector<int16_t>{110, 120, 211, 221}));
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(m.position(1), 2);
  EXPECT_EQ(m.position(2), 3);

  // B has one frame left: it ends inside this buffer, and silence follows it.
  EXPECT_EQ(mix(m, 2, &ended), (std::vector<int16_t>{312, 322, 400, 400}));
  EXPECT_EQ(ended, (std::vector<ChannelId>{2}));
  EXPECT_EQ(m.position(2), -1);
  EXPECT_EQ(m.position(1), 4);

  m.stop(1);
  EXPECT_EQ(m.position(1), -1);
  EXPECT_EQ(mix(m, 2, &ended), (std::vector<int16_t>{0, 0, 0, 0}));
  EXPECT_TRUE(ended.empty());  // a stopped voice never reports an end
  EXPECT_EQ(m.voices(), 0u);
}

TEST(Mixer, SaturatesInsteadOfWrapping) {
  Mixer m;
  m.start(1, pcm(1, {30000, -30000, 32767, 5}), 0);
  m.start(2, pcm(2, {30000, 10, -30000, -10, 32767, -32768, -5, 7}), 0);
  EXPECT_EQ(mix(m, 4), (std::vector<int16_t>{32767, 30010, -32768, -30010, 32767, -1, 0, 12}));
}

TEST(Mixer, MonoGoesToBothSidesAndStereoKeepsItsSides) {
  Mixer m;
  m.start(7, pcm(1, {1, -2, 3}), 0);
  EXPECT_EQ(mix(m, 3), (std::vector<int16_t>{1, 1, -2, -2, 3, 3}));
  m.start(8, pcm(2, {1, -2, 3, -4}), 0);
  EXPECT_EQ(mix(m, 2), (std::vector<int16_t>{1, -2, 3, -4}));
}

TEST(Mixer, StartAtOrPastTheEndEndsAtTheNextMix) {
  Mixer m;
  m.start(3, pcm(1, {9, 9}), 2);
  m.start(4, pcm(1, {9, 9}), 50);
  std::vector<ChannelId> ended;
  EXPECT_EQ(mix(m, 1, &ended), (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(ended, (std::vector<ChannelId>{3, 4}));
}

TEST(Mixer, RestartingAnIdReplacesItsVoice) {
  Mixer m;
  m.start(5, pcm(1, {1, 2, 3, 4}), 0);
  mix(m, 1);
  m.start(5, pcm(1, {1, 2, 3, 4}), 3);
  EXPECT_EQ(m.voices(), 1u);
  EXPECT_EQ(mix(m, 1), (std::vector<int16_t>{4, 4}));
}

}  // namespace
}  // namespace lumisa::platform
