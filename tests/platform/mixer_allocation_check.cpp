// The audio callback's mix only copies samples: no allocation, no lock, no read of a stream,
// while voices start, end, run into their follow-ons and are stopped, over buffers longer and
// shorter than the mixer's own, and every ended voice still reaches the main thread. Its own
// program, since it replaces operator new and pthread_mutex_lock to count them.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0}, locks{0}, reads{0}, reads_elsewhere{0};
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

// std::mutex, and any lock of the C library's taken through it, comes here before glibc's.
namespace {
using LockFunction = int (*)(pthread_mutex_t*);
LockFunction next_lock(const char* name) {
  return reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, name));
}
}  // namespace
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  static const LockFunction next = next_lock("pthread_mutex_lock");
  if (counting.load()) locks.fetch_add(1);
  return next(mutex);
}
extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex) {
  static const LockFunction next = next_lock("pthread_mutex_trylock");
  if (counting.load()) locks.fetch_add(1);
  return next(mutex);
}

namespace lumisa::platform {
namespace {

// Counts the reads made of it, which is the decoding.
class CountedStream : public PcmStream {
 public:
  explicit CountedStream(std::unique_ptr<PcmStream> inner) : inner_(std::move(inner)) {}
  int channels() const override { return inner_->channels(); }
  int64_t read(int16_t* out, int64_t frames) override {
    (counting.load() ? reads : reads_elsewhere).fetch_add(1);
    return inner_->read(out, frames);
  }

 private:
  std::unique_ptr<PcmStream> inner_;
};

std::unique_ptr<PcmStream> level(int channels, int16_t value, int frames) {
  auto pcm = std::make_shared<Pcm>();
  pcm->channels = channels;
  pcm->samples.assign(static_cast<size_t>(frames * channels), value);
  std::string error;
  return std::make_unique<CountedStream>(sound_from_pcm("s", pcm)->source->open(0, error));
}

struct Counts {
  int allocations = 0, locks = 0, reads = 0;
  bool operator==(const Counts&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << c.allocations << " allocations, " << c.locks << " locks, " << c.reads
            << " stream reads";
}

template <typename Work>
Counts counted(Work&& work) {
  allocations = 0;
  locks = 0;
  reads = 0;
  counting = true;
  work();
  counting = false;
  return {allocations.load(), locks.load(), reads.load()};
}

// Decodes ahead as the decoder thread would, then mixes one buffer with everything counted.
Counts counted_mix(Mixer& m, std::vector<int16_t>& out, int frames) {
  out.resize(static_cast<size_t>(frames) * 2);
  m.decode();
  return counted([&] { m.mix(out.data(), frames); });
}

TEST(MixerOnTheAudioThread, TheCountsSeeWhatTheyCount) {
  std::mutex mutex;
  auto stream = level(1, 1, 4);
  int16_t frame;
  const Counts seen = counted([&] {
    std::lock_guard lock(mutex);
    int* volatile held = new int(1);  // volatile: the pair is not optimised away
    delete held;
    stream->read(&frame, 1);
  });
  EXPECT_EQ(seen, (Counts{1, 1, 1}));
}

TEST(MixerOnTheAudioThread, AllocatesLocksAndDecodesNothingWhileVoicesEndFollowOnAndStop) {
  Mixer m;
  std::vector<int16_t> out;
  std::vector<ChannelId> ended;
  const Counts none;
  for (const int frames : {512, 3000, 7}) {
    SCOPED_TRACE(frames);
    m.start(1, level(1, 10, frames / 2 + 1), 0);  // ends inside the first buffer
    ASSERT_TRUE(m.set_follow_on(1, 2, level(2, 20, frames)));
    m.start(3, level(2, 30, 4 * frames), 0);
    m.start(4, level(1, 40, 4 * frames), 0);
    EXPECT_EQ(counted_mix(m, out, frames), none) << "a voice ends and its follow-on takes over";
    m.stop_soon(3);
    EXPECT_EQ(counted_mix(m, out, frames), none) << "the follow-on ends, a stopped voice is heard";
    m.stop_all_soon();
    // Mixed until every fade is over, however many buffers that takes.
    for (int faded = 0; faded < Mixer::kFadeFrames; faded += frames)
      EXPECT_EQ(counted_mix(m, out, frames), none) << "fading out";
    EXPECT_EQ(counted_mix(m, out, frames), none) << "silence";
    EXPECT_EQ(m.voices(), 0u);
    for (const DeviceCompletion& c : m.take_completions()) ended.push_back(c.id);
    EXPECT_EQ(m.take_finished().size(), 4u) << "every feed comes back to be released";
  }
  // The two that played to their end, in the order they ended, each time; never a stopped one.
  EXPECT_EQ(ended, (std::vector<ChannelId>{1, 2, 1, 2, 1, 2}));
  EXPECT_GT(reads_elsewhere.load(), 0) << "the streams were read, by the decoder";
  EXPECT_EQ(m.underruns().buffers, 0u);
}

// A ring that runs dry is no reason to reach for the stream either.
TEST(MixerOnTheAudioThread, AnUnderrunStaysSilentWithoutDecoding) {
  Mixer m;
  std::vector<int16_t> out(2 * 4096);
  m.start(1, level(1, 10, 20000), 0);
  EXPECT_EQ(counted([&] { m.mix(out.data(), 4096); }), Counts{});
  EXPECT_EQ(m.underruns().buffers, 1u);
}

}  // namespace
}  // namespace lumisa::platform
