#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/sdl/null_audio_device.h"
#include "platform/sdl/sdl_audio_device.h"

namespace lumisa::platform::sdl {
namespace {

SoundPtr constant_sound(const std::string& name, int16_t value, double ms) {
  auto pcm = std::make_shared<Pcm>();
  pcm->channels = 1;
  pcm->samples.assign(static_cast<size_t>(ms * kMixRate / 1000), value);
  return sound_from_pcm(name, pcm);
}

std::vector<ChannelId> ids(const std::vector<DeviceCompletion>& done) {
  std::vector<ChannelId> out;
  for (const auto& c : done) out.push_back(c.id);
  return out;
}

// Waits for the device to report `id` complete; false when it has not within `seconds`.
bool wait_for_completion(AudioDevice& device, ChannelId id, double seconds,
                         std::vector<ChannelId>* all = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    for (ChannelId done : ids(device.take_completions())) {
      if (all) all->push_back(done);
      if (done == id) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Context switches of SDL's audio thread so far: how often it has slept and woken.
long audio_thread_switches() {
  long total = -1;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("SDLAudio", 0) != 0) continue;
    std::ifstream status(task.path() / "status");
    total = 0;
    for (std::string line; std::getline(status, line);)
      if (line.find("ctxt_switches:") != std::string::npos)
        total += std::atol(line.c_str() + line.find(':') + 1);
  }
  return total;
}

class SdlAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("lumisa-audio-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    out = dir / "played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    std::string error;
    device = SdlAudioDevice::open(error);
    ASSERT_TRUE(device) << error;
  }
  void TearDown() override {
    device.reset();
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir, out;
  std::unique_ptr<SdlAudioDevice> device;
};

TEST_F(SdlAudioDeviceTest, OpensAt48kStereoWithSmallBuffers) {
  EXPECT_STREQ(device->driver(), "disk");
  EXPECT_EQ(device->obtained().freq, 48000);
  EXPECT_EQ(device->obtained().channels, 2);
  EXPECT_EQ(device->obtained().format, AUDIO_S16SYS);
  EXPECT_LE(device->obtained().samples, 512);
  EXPECT_GT(device->obtained().samples, 0);
}

TEST_F(SdlAudioDeviceTest, PlaysSoundsToTheirEndAndStoppedOnesNeverComplete) {
  const auto beep = constant_sound("beep", 1234, 60);
  const auto long_one = constant_sound("long", 999, 3000);
  const auto t0 = std::chrono::steady_clock::now();
  // The long one first: the first start wakes a paused card at once, so a mix may fall between
  // the two starts, and the beep must still be heard over the long one from its first sample.
  device->start(2, long_one, 0);
  device->start(1, beep, 0);
  EXPECT_GE(device->position_frames(2), 0);
  std::vector<ChannelId> seen;
  ASSERT_TRUE(wait_for_completion(*device, 1, 5, &seen));
  // The disk driver plays at the pace of a real card.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
  device->stop(2);
  EXPECT_EQ(device->position_frames(2), -1);
  EXPECT_FALSE(wait_for_completion(*device, 2, 0.3, &seen));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), ChannelId{1}), 1);
  device.reset();  // closes the file

  // Both sounds were mixed into the output: the sum while both played, then the long one alone.
  std::ifstream f(out, std::ios::binary);
  std::vector<int16_t> samples;
  int16_t s;
  while (f.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  EXPECT_GT(std::count(samples.begin(), samples.end(), int16_t{1234 + 999}), 2 * 48 * 50);
  EXPECT_GT(std::count(samples.begin(), samples.end(), int16_t{999}), 0);
}

TEST_F(SdlAudioDeviceTest, StopAllSilencesEverything) {
  device->start(1, constant_sound("a", 100, 2000), 0);
  device->start(2, constant_sound("b", 200, 2000), 1000);
  device->stop_all();
  EXPECT_EQ(device->position_frames(1), -1);
  EXPECT_EQ(device->position_frames(2), -1);
  EXPECT_FALSE(wait_for_completion(*device, 1, 0.2));
}

// Silent, the card is paused and nothing is mixed; a play resumes it, every sample of the sound
// is heard from the first buffer mixed, and its end wakes a loop that sleeps on the device.
TEST_F(SdlAudioDeviceTest, SilentItIsPausedAndAPlayResumesItWithNothingLost) {
  EXPECT_TRUE(device->paused()) << "opened paused";
  for (const auto& [id, value, ms] : {std::tuple{ChannelId{1}, int16_t{1000}, 100},
                                      std::tuple{ChannelId{2}, int16_t{2000}, 50}}) {
    SCOPED_TRACE(id);
    const uint64_t idle = device->stats().callbacks;
    long switches = audio_thread_switches();
    for (int i = 0; i < 100 && switches < 0; ++i) {  // the thread names itself once it runs
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      switches = audio_thread_switches();
    }
    ASSERT_GE(switches, 0) << "no audio thread found";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(device->stats().callbacks, idle) << "nothing mixed while paused";
    // Running, it would have woken for each of about ten buffers.
    EXPECT_LE(audio_thread_switches() - switches, 2) << "the audio thread sleeps";

    device->start(id, constant_sound("s", value, ms), 0);
    EXPECT_FALSE(device->paused());
    device->pause_if_silent();
    EXPECT_FALSE(device->paused()) << "a voice is playing";
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<ChannelId> ended;
    while (ended.empty() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
      device->wait_for_completion(std::chrono::steady_clock::now() + std::chrono::seconds(5));
      ended = ids(device->take_completions());
    }
    EXPECT_EQ(ended, std::vector<ChannelId>{id});
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4))
        << "woken by the end, not by the deadline";
    device->pause_if_silent();
    EXPECT_TRUE(device->paused());
  }
  device.reset();

  std::ifstream f(out, std::ios::binary);
  std::vector<int16_t> left;
  int16_t frame[2];
  while (f.read(reinterpret_cast<char*>(frame), sizeof frame)) left.push_back(frame[0]);
  const int buffer = 512;
  for (const auto& [value, frames] :
       {std::pair{int16_t{1000}, 4800}, std::pair{int16_t{2000}, 2400}}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(std::count(left.begin(), left.end(), value), frames) << "every sample, once";
    const auto first = std::find(left.begin(), left.end(), value);
    ASSERT_NE(first, left.end());
    EXPECT_EQ((first - left.begin()) % buffer, 0) << "from the start of a buffer";
    EXPECT_TRUE(std::all_of(first, first + frames, [&](int16_t v) { return v == value; }))
        << "without a gap";
  }
}

// On the card's own clock: the follow-on's first sample is written right after the last one of
// the sound it follows, with nothing in between, and the two complete in that order.
TEST_F(SdlAudioDeviceTest, FollowOnIsWrittenRightAfterTheLastSample) {
  const auto first = constant_sound("first", 1000, 130);  // 6240 frames: ends inside a buffer
  const auto second = constant_sound("second", 2000, 50);
  device->start(1, first, 0);
  ASSERT_TRUE(device->set_follow_on(1, 2, second));
  std::vector<ChannelId> seen;
  ASSERT_TRUE(wait_for_completion(*device, 2, 5, &seen));
  EXPECT_EQ(seen, (std::vector<ChannelId>{1, 2}));
  EXPECT_FALSE(device->set_follow_on(1, 3, second));  // over: nothing to follow
  device.reset();

  std::ifstream f(out, std::ios::binary);
  std::vector<int16_t> left;
  int16_t frame[2];
  while (f.read(reinterpret_cast<char*>(frame), sizeof frame)) left.push_back(frame[0]);
  const auto begin = std::find(left.begin(), left.end(), int16_t{1000});
  ASSERT_NE(begin, left.end());
  const auto ones = std::find_if(begin, left.end(), [](int16_t v) { return v != 1000; });
  EXPECT_EQ(ones - begin, 6240);
  const auto twos = std::find_if(ones, left.end(), [](int16_t v) { return v != 2000; });
  EXPECT_EQ(twos - ones, 2400);
  ASSERT_NE(twos, left.end());
  EXPECT_EQ(*twos, 0);
}

// A sound of `frames` frames of 700 whose stream, once `hold_from` frames have been read, waits
// in its read until the gate opens: a decoder caught in the middle of a file. The gate also sees
// which threads read it (by name) and when the stream goes.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false, open = false, released = false;
  std::thread::id held_on;
  std::set<std::string> readers;

  bool wait_for(bool Gate::*flag) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return this->*flag; });
  }
  bool is(bool Gate::*flag) {
    std::lock_guard lock(mutex);
    return this->*flag;
  }
  void let_go() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

SoundPtr gated_sound(std::shared_ptr<Gate> gate, int64_t frames, int64_t hold_from) {
  class Stream : public PcmStream {
   public:
    Stream(std::shared_ptr<Gate> gate, int64_t frames, int64_t hold_from)
        : gate_(std::move(gate)), frames_(frames), hold_from_(hold_from) {}
    ~Stream() override {
      std::lock_guard lock(gate_->mutex);
      gate_->released = true;
      gate_->changed.notify_all();
    }
    int channels() const override { return 1; }
    int64_t read(int16_t* out, int64_t frames) override {
      char name[32] = "";
      pthread_getname_np(pthread_self(), name, sizeof name);
      {
        std::lock_guard lock(gate_->mutex);
        gate_->readers.insert(name);
      }
      if (pos_ >= hold_from_) {
        std::unique_lock lock(gate_->mutex);
        gate_->held = true;
        gate_->held_on = std::this_thread::get_id();
        gate_->changed.notify_all();
        gate_->changed.wait(lock, [&] { return gate_->open; });
      }
      const int64_t n = std::min(frames, frames_ - pos_);
      std::fill_n(out, n, int16_t{700});
      pos_ += n;
      return n;
    }

   private:
    std::shared_ptr<Gate> gate_;
    int64_t frames_, hold_from_, pos_ = 0;
  };
  class Source : public SoundSource {
   public:
    Source(std::shared_ptr<Gate> gate, int64_t frames, int64_t hold_from)
        : gate_(std::move(gate)), frames_(frames), hold_from_(hold_from) {}
    std::unique_ptr<PcmStream> open(int64_t, std::string&) const override {
      return std::make_unique<Stream>(gate_, frames_, hold_from_);
    }

   private:
    std::shared_ptr<Gate> gate_;
    int64_t frames_, hold_from_;
  };
  auto sound = std::make_shared<Sound>();
  sound->name = "gated";
  sound->length_ms = frames * 1000.0 / kMixRate;
  sound->source = std::make_shared<Source>(std::move(gate), frames, hold_from);
  return sound;
}

// The decoder works beside the card, not in its way: held in the middle of a file, it keeps
// neither a stop waiting nor another sound from playing to its end; the stopped voice never
// completes, and its stream goes once the decoder lets go of it.
TEST_F(SdlAudioDeviceTest, AStopWhileTheDecoderIsMidFileNeitherWaitsNorCompletes) {
  auto gate = std::make_shared<Gate>();
  device->start(1, gated_sound(gate, 10 * kMixRate, kMixRate / 10), 0);
  ASSERT_TRUE(gate->wait_for(&Gate::held)) << "the decoder never read on";
  EXPECT_NE(gate->held_on, std::this_thread::get_id()) << "read on the decoder's own thread";
  device->stop(1);
  EXPECT_EQ(device->position_frames(1), -1);
  device->start(2, constant_sound("beep", 1234, 20), 0);  // all of it decoded at its start
  std::vector<ChannelId> seen;
  EXPECT_TRUE(wait_for_completion(*device, 2, 5, &seen)) << "the card played on";
  EXPECT_FALSE(gate->is(&Gate::released)) << "the decoder still has it";
  gate->let_go();
  EXPECT_TRUE(gate->wait_for(&Gate::released));
  EXPECT_FALSE(wait_for_completion(*device, 1, 0.2, &seen));
  EXPECT_EQ(seen, std::vector<ChannelId>{2});
}

// Closed while voices and a follow-on play, the device stops its threads and releases every
// stream (a hang here is caught by the test's time-out).
TEST_F(SdlAudioDeviceTest, ClosingWhileVoicesPlayReleasesEverything) {
  auto playing = std::make_shared<Gate>(), following = std::make_shared<Gate>();
  playing->let_go();
  following->let_go();
  device->start(1, gated_sound(playing, 10 * kMixRate, 0), 0);
  ASSERT_TRUE(device->set_follow_on(1, 2, gated_sound(following, kMixRate, 0)));
  device->start(3, constant_sound("long", 500, 5000), 0);
  const auto t0 = std::chrono::steady_clock::now();
  while (device->position_frames(1) < 4096 &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(device->position_frames(1), 4096) << "it plays, past what was decoded at its start";
  device.reset();
  EXPECT_TRUE(playing->is(&Gate::released));
  EXPECT_TRUE(following->is(&Gate::released));
  // Read where it was started and then by the decoder, never by SDL's audio thread.
  for (const auto& gate : {playing, following}) {
    EXPECT_TRUE(gate->readers.count("LumisaDecoder")) << "decoded on by the decoder thread";
    for (const std::string& reader : gate->readers)
      EXPECT_NE(reader.rfind("SDLAudio", 0), 0u) << "read by the audio thread";
  }
}

TEST(NullAudioDevice, FollowOnStartsWhereTheSoundEndsOnTheClock) {
  double now = 0;
  NullAudioDevice device([&now] { return now; });
  device.start(1, constant_sound("a", 1, 100), 0);
  ASSERT_TRUE(device.set_follow_on(1, 2, constant_sound("b", 1, 50)));
  now = 130;  // a ended at 100: b has played 30 ms of its 50 already
  EXPECT_EQ(ids(device.take_completions()), std::vector<ChannelId>{1});
  EXPECT_EQ(device.position_frames(2), 30 * 48);
  now = 150;
  EXPECT_EQ(ids(device.take_completions()), std::vector<ChannelId>{2});
  EXPECT_FALSE(device.set_follow_on(2, 3, constant_sound("c", 1, 50)));
}

TEST(NullAudioDevice, SoundsTakeTheirRealTimeAndThenComplete) {
  double now = 0;
  NullAudioDevice device([&now] { return now; });
  auto with_samples = constant_sound("p", 1, 500);
  auto length_only = std::make_shared<Sound>(Sound{"q", 250, nullptr});
  device.start(1, with_samples, 0);
  device.start(2, length_only, 0);
  device.start(3, with_samples, 12000);  // from 250 ms: 250 ms left
  device.start(4, with_samples, 0);
  now = 100;
  EXPECT_EQ(device.position_frames(1), 4800);
  EXPECT_EQ(device.position_frames(3), 12000 + 4800);
  EXPECT_TRUE(device.take_completions().empty());
  device.stop(4);
  now = 249;
  EXPECT_TRUE(device.take_completions().empty());
  now = 250;
  auto done = ids(device.take_completions());
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done, (std::vector<ChannelId>{2, 3}));
  EXPECT_EQ(device.position_frames(2), -1);
  now = 10000;
  EXPECT_EQ(ids(device.take_completions()), std::vector<ChannelId>{1});
  EXPECT_TRUE(device.take_completions().empty());  // each completes once; 4 was stopped
}

TEST(NullAudioDevice, StopAllDropsEveryPendingCompletion) {
  double now = 0;
  NullAudioDevice device([&now] { return now; });
  device.start(1, constant_sound("a", 1, 10), 0);
  device.start(2, constant_sound("b", 1, 10), 0);
  now = 50;  // both are over, but nobody asked yet
  device.stop_all();
  EXPECT_TRUE(device.take_completions().empty());
}

}  // namespace
}  // namespace lumisa::platform::sdl
