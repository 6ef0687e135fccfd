// The audio callback's mix allocates nothing: voices that start, end, run into their follow-ons
// and are stopped, over buffers longer and shorter than the mixer's own, and every ended voice
// still reaches the main thread. Its own program, since it replaces operator new to count.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/mixer.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (counting.load()) allocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace lumisa::platform {
namespace {

std::unique_ptr<PcmStream> level(int channels, int16_t value, int frames) {
  auto pcm = std::make_shared<Pcm>();
  pcm->channels = channels;
  pcm->samples.assign(static_cast<size_t>(frames * channels), value);
  std::string error;
  return sound_from_pcm("s", pcm)->source->open(0, error);
}

// Mixes one buffer with operator new counted, and returns how many allocations it made.
int counted_mix(Mixer& m, std::vector<int16_t>& out, int frames) {
  out.resize(static_cast<size_t>(frames) * 2);
  allocations = 0;
  counting = true;
  m.mix(out.data(), frames);
  counting = false;
  return allocations.load();
}

TEST(MixerOnTheAudioThread, AllocatesNothingWhileVoicesEndFollowOnAndStop) {
  Mixer m;
  std::vector<int16_t> out;
  std::vector<ChannelId> ended;
  for (const int frames : {512, 3000, 7}) {
    SCOPED_TRACE(frames);
    m.start(1, level(1, 10, frames / 2 + 1), 0);  // ends inside the first buffer
    ASSERT_TRUE(m.set_follow_on(1, 2, level(2, 20, frames)));
    m.start(3, level(2, 30, 4 * frames), 0);
    m.start(4, level(1, 40, 4 * frames), 0);
    EXPECT_EQ(counted_mix(m, out, frames), 0) << "a voice ends and its follow-on takes over";
    m.stop_soon(3);
    EXPECT_EQ(counted_mix(m, out, frames), 0) << "the follow-on ends, a stopped voice is heard out";
    m.stop_all_soon();
    EXPECT_EQ(counted_mix(m, out, frames), 0);
    EXPECT_EQ(counted_mix(m, out, frames), 0) << "silence";
    EXPECT_EQ(m.voices(), 0u);
    for (const DeviceCompletion& c : m.take_completions()) ended.push_back(c.id);
    EXPECT_EQ(m.take_finished().size(), 4u) << "every stream comes back to be released";
  }
  // The two that played to their end, in the order they ended, each time; never a stopped one.
  EXPECT_EQ(ended, (std::vector<ChannelId>{1, 2, 1, 2, 1, 2}));
}

}  // namespace
}  // namespace lumisa::platform
