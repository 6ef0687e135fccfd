#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "platform/base/debug_log.h"
#include "platform/base/trace.h"

namespace lumisa::platform {
namespace {

// A device on a clock the test moves. Like a real one, it forgets a voice once it has played out
// and queues its completion for the main thread; a follow-on starts on the frame the voice ends.
class ClockDevice : public AudioDevice {
 public:
  void start(ChannelId id, const SoundPtr& sound, int64_t from_frame) override {
    voices_[id] = Voice{from_frame, now_, frames_of(sound)};
    ++starts;
  }
  bool set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) override {
    const auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    it->second.next = next;
    it->second.next_total = frames_of(sound);
    return true;
  }
  void stop(ChannelId id) override { voices_.erase(id); }
  void stop_all() override { voices_.clear(); }
  void set_gain(double) override {}
  int64_t position_frames(ChannelId id) const override {
    const auto it = voices_.find(id);
    return it == voices_.end() ? -1 : it->second.from + (now_ - it->second.started);
  }
  std::vector<DeviceCompletion> take_completions() override {
    std::vector<DeviceCompletion> out;
    for (ChannelId id : queued_) out.emplace_back(id, id == damaged ? "cut short" : "");
    queued_.clear();
    return out;
  }

  void advance_ms(double ms) {
    now_ += std::llround(ms * kMixRate / 1000.0);
    for (bool again = true; again;) {
      again = false;
      for (auto it = voices_.begin(); it != voices_.end();) {
        const Voice v = it->second;
        const int64_t end = v.started + v.total - v.from;
        if (now_ < end) {
          ++it;
          continue;
        }
        queued_.push_back(it->first);
        it = voices_.erase(it);
        if (v.next != 0) {
          voices_[v.next] = Voice{0, end, v.next_total};
          again = true;
        }
      }
    }
  }
  bool playing(ChannelId id) const { return voices_.count(id) != 0; }
  size_t voices() const { return voices_.size(); }
  int starts = 0;
  ChannelId damaged = 0;

 private:
  static int64_t frames_of(const SoundPtr& sound) {
    return std::llround(sound->length_ms * kMixRate / 1000.0);
  }
  struct Voice {
    int64_t from, started, total;
    ChannelId next = 0;
    int64_t next_total = 0;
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
 public:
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
  DebugLog log{trace};
  Audio audio{device, loader, trace, &log};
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

// The recitation's order with a follow-on: the completion of the first verse reaches the app, its
// handler stops everything and plays the next verse, and that play is the voice that has been
// running since the first one's last frame.
TEST_F(AudioTest, FollowOnIsTakenOverByTheMatchingPlayInTheCompletionHandler) {
  Channel next;
  Channel a = audio.play(sound("a"), 0);
  a.on_complete([&] {
    audio.stop_all();
    next = audio.play(sound("b"), 0);
  });
  a.set_follow_on([&] { return sound("b"); });
  dispatch();  // asks for the follow-on
  device.advance_ms(1010);
  dispatch();
  ASSERT_TRUE(next.live());
  EXPECT_EQ(device.starts, 1);  // b was never started again
  EXPECT_EQ(next.position(), 10);
  EXPECT_EQ(trace_text(),
            "0 sound-play a 0\n0 sound-complete a\n0 sound-stop-all\n0 sound-play b 0\n");
  int completed = 0;
  next.on_complete([&] { ++completed; });
  device.advance_ms(989);
  dispatch();
  EXPECT_EQ(completed, 0);
  device.advance_ms(1);  // b ends 1000 ms after a did, not after its play
  dispatch();
  EXPECT_EQ(completed, 1);
}

// Whatever the completion handler does other than that play, the follow-on falls silent; a stop
// before the completion is handled silences it too, and neither sound then completes.
TEST_F(AudioTest, FollowOnIsSilencedUnlessTakenOver) {
  struct Case {
    const char* name;
    std::function<void(AudioTest&)> in_handler;
    bool stop_first;
    int starts_after;  // device starts: a, plus any play that had to start afresh
  };
  const std::vector<Case> cases = {
      {"no play", [](AudioTest&) {}, false, 1},
      {"stop all and no play", [](AudioTest& t) { t.audio.stop_all(); }, false, 1},
      {"another sound", [](AudioTest& t) { t.audio.play(t.sound("c"), 0); }, false, 2},
      {"the same sound from elsewhere", [](AudioTest& t) { t.audio.play(t.sound("b"), 500); },
       false, 2},
      {"stopped before its completion was handled", [](AudioTest&) {}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioTest& t = *this;
    Channel a = audio.play(sound("a"), 0);
    const int starts_before = device.starts - 1;
    bool completed = false;
    a.on_complete([&] {
      completed = true;
      c.in_handler(t);
    });
    a.set_follow_on([&] { return sound("b"); });
    dispatch();
    const ChannelId follow_on = a.id() + 1;
    device.advance_ms(1005);
    ASSERT_TRUE(device.playing(follow_on));  // running since a's end
    if (c.stop_first) a.stop();
    dispatch();
    EXPECT_EQ(completed, !c.stop_first);
    EXPECT_FALSE(device.playing(follow_on));
    EXPECT_EQ(device.starts - starts_before, c.starts_after);
    audio.stop_all();
    device.advance_ms(5000);
    dispatch();
  }
}

// The follow-on is asked for after the event that started the channel, so it sees what that
// event changed after the play (a book-mode press marks its verse as played alone).
TEST_F(AudioTest, FollowOnIsAskedOnceAfterTheEventAndMayBeNone) {
  bool alone = false;
  int asked = 0;
  Channel a = audio.play(sound("a"), 0);
  a.set_follow_on([&]() -> SoundPtr {
    ++asked;
    return alone ? nullptr : sound("b");
  });
  alone = true;
  dispatch();
  dispatch();
  EXPECT_EQ(asked, 1);
  device.advance_ms(1000);
  EXPECT_EQ(device.position_frames(a.id() + 1), -1);
  EXPECT_EQ(device.position_frames(a.id() + 2), -1);
}

TEST_F(AudioTest, DamagedSoundCompletesWithOneLogLine) {
  Channel a = audio.play(sound("a"), 0);
  int completed = 0;
  a.on_complete([&] { ++completed; });
  device.damaged = a.id();
  device.advance_ms(1000);
  dispatch();
  dispatch();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(trace_text(),
            "0 sound-play a 0\n0 log sound a is damaged: cut short\n0 sound-complete a\n");
}

// An interface sound never talks over the recitation: refused while a channel is live or a
// follow-on is held between two verses, cut by any play, and cut by the next effect. It is traced
// as `effect`, never as a play, and its end reaches no one.
TEST_F(AudioTest, EffectsPlayOnlyWhenNothingIsRecited) {
  EXPECT_TRUE(audio.play_effect(sound("fx_touch")));
  EXPECT_EQ(device.voices(), 1u);
  EXPECT_EQ(audio.live_channels(), 0u);
  EXPECT_TRUE(audio.play_effect(sound("fx_gift")));
  EXPECT_EQ(device.voices(), 1u) << "the second effect plays alongside the first";
  device.advance_ms(1000);
  dispatch();
  EXPECT_EQ(deliveries, 0) << "an effect's end was handed to the app";

  EXPECT_TRUE(audio.play_effect(sound("fx_stars")));
  Channel verse = audio.play(sound("_078001"), 0);
  EXPECT_EQ(device.voices(), 1u) << "the verse did not cut the effect";
  EXPECT_TRUE(device.playing(verse.id()));
  EXPECT_FALSE(audio.play_effect(sound("fx_touch")));
  EXPECT_EQ(device.voices(), 1u);

  // Between two verses that run on without a gap, the held follow-on counts as recited.
  bool refused_between = false;
  verse.set_follow_on([&] { return sound("_078002"); });
  verse.on_complete([&] {
    audio.stop_all();
    refused_between = !audio.play_effect(sound("fx_touch"));
    audio.play(sound("_078002"), 0);
  });
  dispatch();
  device.advance_ms(1000);
  dispatch();
  EXPECT_TRUE(refused_between);
  audio.stop_all();
  EXPECT_FALSE(audio.play_effect(nullptr));
  EXPECT_TRUE(audio.play_effect(sound("fx_page")));
  EXPECT_EQ(trace_text(),
            "0 effect fx_touch\n0 effect fx_gift\n0 effect fx_stars\n0 sound-play _078001 0\n"
            "0 sound-complete _078001\n0 sound-stop-all\n0 sound-play _078002 0\n"
            "0 sound-stop-all\n0 effect fx_page\n");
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
