#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "platform/trace.h"

namespace lumisa::platform {
namespace {

// A device on a clock the test moves. Like a real one, it forgets a voice once it has played out
// and queues its completion for the main thread.
class ClockDevice : public AudioDevice {
 public:
  void start(ChannelId id, const SoundPtr& sound, int64_t from_frame) override {
    voices_[id] = Voice{from_frame, now_, std::llround(sound->length_ms * kMixRate / 1000.0)};
    ++starts;
  }
  void stop(ChannelId id) override { voices_.erase(id); }
  void stop_all() override { voices_.clear(); }
  int64_t position_frames(ChannelId id) const override {
    const auto it = voices_.find(id);
    return it == voices_.end() ? -1 : it->second.from + (now_ - it->second.started);
  }
  std::vector<ChannelId> take_completions() override {
    std::vector<ChannelId> out;
    out.swap(queued_);
    return out;
  }

  void advance_ms(double ms) {
    now_ += std::llround(ms * kMixRate / 1000.0);
    for (auto it = voices_.begin(); it != voices_.end();) {
      if (it->second.from + (now_ - it->second.started) >= it->second.total) {
        queued_.push_back(it->first);
        it = voices_.erase(it);
      } else {
        ++it;
      }
    }
  }
  int starts = 0;

 private:
  struct Voice {
    int64_t from, started, total;
  };
  int64_t now_ = 0;
  std::map<ChannelId, Voice> voices_;
  std::vector<ChannelId> queued_;
};

class TableLoader : public SoundLoader {
 public:
  SoundPtr load(std::string_view name, std::string& error) override {
    if (name == "missing") {
      error = "no such sound";
      return nullptr;
    }
    auto s = std::make_shared<Sound>();
    s->name = std::string(name);
    s->length_ms = 1000;
    return s;
  }
};

class AudioTest : public ::testing::Test {
 protected:
  SoundPtr sound(const char* name) {
    std::string error;
    return audio.sound(name, error);
  }
  void dispatch() {
    audio.dispatch_completions([&](const std::function<void()>& fn) {
      ++deliveries;
      fn();
    });
  }
  std::string trace_text() const { return out.str(); }

  ClockDevice device;
  TableLoader loader;
  std::ostringstream out;
  Trace trace{&out};
  Audio audio{device, loader, trace};
  int deliveries = 0;
};

TEST_F(AudioTest, PositionFollowsTheDeviceAndStaysWhereItStopped) {
  Channel ch = audio.play(sound("_078006"), 200);
  EXPECT_EQ(ch.position(), 200);
  device.advance_ms(300);
  EXPECT_EQ(ch.position(), 500);
  Channel copy = ch;
  copy.stop();
  device.advance_ms(300);
  EXPECT_EQ(ch.position(), 500);
  EXPECT_FALSE(ch.live());
  ch.stop();  // a second stop is no stop
  EXPECT_EQ(trace_text(), "0 sound-play _078006 200\n0 sound-stop _078006\n");
}

TEST_F(AudioTest, EndedChannelStandsAtItsEnd) {
  Channel ch = audio.play(sound("_078006"), 0);
  device.advance_ms(1500);
  EXPECT_EQ(ch.position(), 1000);  // played out, completion not handled yet
  dispatch();
  EXPECT_EQ(ch.position(), 1000);
  EXPECT_EQ(audio.live_channels(), 0u);
}

TEST_F(AudioTest, CompletionRunsItsHandlerOnceAndIsTracedBeforeIt) {
  Channel ch = audio.play(sound("_078006"), 0);
  int completed = 0;
  ch.on_complete([&] {
    ++completed;
    trace.line("handler");
  });
  device.advance_ms(999);
  dispatch();
  EXPECT_EQ(completed, 0);
  device.advance_ms(1);
  dispatch();
  dispatch();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(deliveries, 1);
  EXPECT_EQ(trace_text(), "0 sound-play _078006 0\n0 sound-complete _078006\n0 handler\n");
}

// The device had already queued the completions when the app stopped the sounds: none may arrive.
TEST_F(AudioTest, StoppedChannelsNeverCompleteEvenWhenAlreadyQueued) {
  int completed = 0;
  Channel a = audio.play(sound("a"), 0);
  Channel b = audio.play(sound("b"), 500);
  a.on_complete([&] { ++completed; });
  b.on_complete([&] { ++completed; });
  device.advance_ms(1000);  // both queued
  audio.stop_all();
  dispatch();
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(deliveries, 0);
  EXPECT_EQ(a.position(), 1000);
  EXPECT_EQ(b.position(), 1000);

  Channel c = audio.play(sound("c"), 0);
  c.on_complete([&] { ++completed; });
  device.advance_ms(1000);
  c.stop();
  dispatch();
  EXPECT_EQ(completed, 0);
}

// Two completions in one pass: the first one's handler stops everything (as the recitation does
// before it starts the next verse), so the second must be dropped.
TEST_F(AudioTest, StopAllInAHandlerDropsTheRestOfThePass) {
  std::vector<std::string> heard;
  Channel a = audio.play(sound("a"), 0);
  Channel b = audio.play(sound("b"), 0);
  a.on_complete([&] {
    heard.push_back("a");
    audio.stop_all();
  });
  b.on_complete([&] { heard.push_back("b"); });
  device.advance_ms(1000);
  dispatch();
  EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
  EXPECT_NE(trace_text().find("sound-stop-all"), std::string::npos);
  EXPECT_EQ(trace_text().find("sound-complete b"), std::string::npos);
}

TEST_F(AudioTest, PlayAtOrPastTheEndCompletesAtTheNextPass) {
  int completed = 0;
  Channel ch = audio.play(sound("t"), 1000);
  ch.on_complete([&] {
    ++completed;
    // Started from inside a completion handler: it must wait for the next pass.
    audio.play(sound("u"), 5000).on_complete([&] { completed += 10; });
  });
  EXPECT_EQ(device.starts, 0);
  EXPECT_TRUE(ch.live());
  EXPECT_EQ(ch.position(), 1000);
  dispatch();
  EXPECT_EQ(completed, 1);
  dispatch();
  EXPECT_EQ(completed, 11);
  dispatch();
  EXPECT_EQ(completed, 11);
  EXPECT_EQ(trace_text(),
            "0 sound-play t 1000\n0 sound-complete t\n0 sound-play u 5000\n0 sound-complete u\n");

  Channel stopped = audio.play(sound("v"), 2000);
  stopped.stop();
  dispatch();
  EXPECT_EQ(deliveries, 2);
}

TEST_F(AudioTest, ChannelHandles) {
  Channel idle;
  EXPECT_TRUE(idle.idle());
  EXPECT_EQ(idle.position(), 0);
  EXPECT_EQ(idle.sound_name(), "");
  idle.stop();
  idle.on_complete([] {});

  std::string error;
  EXPECT_EQ(audio.sound("missing", error), nullptr);
  EXPECT_EQ(error, "no such sound");
  EXPECT_TRUE(audio.play(nullptr, 0).idle());

  Channel first = audio.play(sound("a"), 0);
  Channel second = audio.play(sound("b"), 0);
  EXPECT_NE(first.id(), second.id());
  EXPECT_EQ(first.sound_name(), "a");
  EXPECT_EQ(audio.sound_name(second.id()), "b");
  // Stopping one channel leaves the other playing.
  first.stop();
  device.advance_ms(100);
  EXPECT_TRUE(second.live());
  EXPECT_EQ(second.position(), 100);
  EXPECT_EQ(first.sound_name(), "a");
  EXPECT_EQ(audio.live_channels(), 1u);
}

TEST(AudioLifetime, HandleOutlivesTheAudio) {
  ClockDevice device;
  TableLoader loader;
  Trace trace;
  Channel ch;
  {
    Audio audio(device, loader, trace);
    std::string error;
    ch = audio.play(audio.sound("a", error), 0);
    device.advance_ms(250);
  }
  EXPECT_FALSE(ch.live());
  EXPECT_EQ(ch.position(), 250);
  ch.stop();  // must not touch the gone Audio
  EXPECT_EQ(device.position_frames(ch.id()), -1);
}

}  // namespace
}  // namespace lumisa::platform
