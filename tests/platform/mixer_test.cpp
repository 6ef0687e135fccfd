#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace lumisa::platform {
namespace {

std::unique_ptr<PcmStream> stream(int channels, std::vector<int16_t> samples, int64_t from = 0) {
  auto p = std::make_shared<Pcm>();
  p->channels = channels;
  p->samples = std::move(samples);
  std::string error;
  return sound_from_pcm("s", p)->source->open(from, error);
}

// A mono stream of `frames` frames all holding `value`.
std::unique_ptr<PcmStream> level(int16_t value, int frames) {
  return stream(1, std::vector<int16_t>(static_cast<size_t>(frames), value));
}

std::vector<int16_t> mix(Mixer& m, int frames, std::vector<ChannelId>* ended = nullptr) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0x5555);  // junk: all must be written
  m.mix(out.data(), frames);
  const auto e = m.take_completions();
  if (ended) {
    ended->clear();
    for (const auto& c : e) ended->push_back(c.id);
  }
  return out;
}

// The left side of a stereo buffer, which is where a mono voice's samples land.
std::vector<int16_t> left(const std::vector<int16_t>& stereo) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

TEST(Mixer, OverlappingPlaysAndAStopSampleBySample) {
  Mixer m;
  // A: mono, 6 frames. B: stereo, 4 frames, started from its second frame, so it fades in: its
  // frames there are heard at 1/240, 2/240 and 3/240 of their level.
  m.start(1, stream(1, {100, 200, 300, 400, 500, 600}), 0);
  m.start(2, stream(2, {-1, -2, 2400, 4800, 2640, 5040, 2880, 5280}, 1), 1);
  std::vector<ChannelId> ended;

  // 2400/240 = 10, 4800/240 = 20; 2640*2/240 = 22, 5040*2/240 = 42.
  EXPECT_EQ(mix(m, 2, &ended), (std::vector<int16_t>{110, 120, 222, 242}));
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(m.position(1), 2);
  EXPECT_EQ(m.position(2), 3);

  // B has one frame left: it ends inside this buffer, and silence follows it. 2880*3/240 = 36,
  // 5280*3/240 = 66.
  EXPECT_EQ(mix(m, 2, &ended), (std::vector<int16_t>{336, 366, 400, 400}));
  EXPECT_EQ(ended, (std::vector<ChannelId>{2}));
  EXPECT_EQ(m.position(2), -1);
  EXPECT_EQ(m.position(1), 4);

  m.stop(1);
  EXPECT_EQ(m.position(1), -1);
  EXPECT_EQ(mix(m, 2, &ended), (std::vector<int16_t>{0, 0, 0, 0}));
  EXPECT_TRUE(ended.empty());  // a stopped voice never reports an end
  EXPECT_EQ(m.voices(), 0u);
  EXPECT_EQ(m.take_finished().size(), 2u);  // both streams handed back for releasing
}

TEST(Mixer, SaturatesInsteadOfWrapping) {
  Mixer m;
  m.start(1, stream(1, {30000, -30000, 32767, 5}), 0);
  m.start(2, stream(2, {30000, 10, -30000, -10, 32767, -32768, -5, 7}), 0);
  EXPECT_EQ(mix(m, 4), (std::vector<int16_t>{32767, 30010, -32768, -30010, 32767, -1, 0, 12}));
}

// The sound level scales the sum, which is clipped after: two loud voices at half level are heard
// at half their sum, not at half of the clipped sum.
TEST(Mixer, TheSoundLevelScalesTheMixBeforeItIsClipped) {
  struct Case {
    double gain;
    std::vector<int16_t> out;
  } cases[] = {{1, {32767, 32767, 1000, 1000, -201, -201}},
               {0.5, {30000, 30000, 500, 500, -100, -100}},  // -100.5 toward zero
               {0.25, {15000, 15000, 250, 250, -50, -50}},
               {0, {0, 0, 0, 0, 0, 0}},
               {2, {32767, 32767, 1000, 1000, -201, -201}}};  // never louder than recorded
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    Mixer m;
    m.set_gain(c.gain);
    m.start(1, stream(1, {30000, 500, -100}), 0);
    m.start(2, stream(1, {30000, 500, -101}), 0);
    EXPECT_EQ(mix(m, 3), c.out);
  }
}

TEST(Mixer, MonoGoesToBothSidesAndStereoKeepsItsSides) {
  Mixer m;
  m.start(7, stream(1, {1, -2, 3}), 0);
  EXPECT_EQ(mix(m, 3), (std::vector<int16_t>{1, 1, -2, -2, 3, 3}));
  m.start(8, stream(2, {1, -2, 3, -4}), 0);
  EXPECT_EQ(mix(m, 2), (std::vector<int16_t>{1, -2, 3, -4}));
}

TEST(Mixer, StartAtOrPastTheEndEndsAtTheNextMix) {
  Mixer m;
  m.start(3, stream(1, {9, 9}, 2), 2);
  m.start(4, stream(1, {9, 9}, 50), 50);
  std::vector<ChannelId> ended;
  EXPECT_EQ(mix(m, 1, &ended), (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(ended, (std::vector<ChannelId>{3, 4}));
}

// Started again while it plays, an id's old voice fades out under the new one, which is heard
// from its first frame at its own level; the position is the new voice's.
TEST(Mixer, RestartingAnIdFadesTheOldVoiceOutUnderTheNew) {
  Mixer m;
  m.start(5, level(12000, 1000), 0);
  mix(m, 4);
  m.start(5, level(100, 1000), 0);
  EXPECT_EQ(m.voices(), 2u);
  const std::vector<int16_t> heard = left(mix(m, 300));
  // The old level falls by 12000/240 = 50 a frame: 11950 on the first frame, 0 on the 240th.
  for (int k = 0; k < 300; ++k)
    ASSERT_EQ(heard[static_cast<size_t>(k)], (k < 240 ? 50 * (239 - k) : 0) + 100) << k;
  EXPECT_EQ(m.position(5), 300);
  EXPECT_EQ(m.voices(), 1u);
}

// A follow-on takes over on the frame after the last one of the voice it follows. Buffers of 4
// frames; A holds `a_frames` frames of 1, its follow-on B three frames of 2.
TEST(Mixer, FollowOnStartsOnTheExactFrameWhereTheVoiceEnds) {
  struct Case {
    const char* name;
    int a_frames;
    int queue_after_buffers;                    // buffers mixed before the follow-on is queued
    std::vector<int16_t> left;                  // three buffers, left side
    std::vector<std::vector<ChannelId>> ended;  // per buffer
    bool queued;
  };
  const std::vector<Case> cases = {
      {"ends inside the first buffer, queued before it",
       2,
       0,
       {1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0},
       {{1}, {9}, {}},
       true},
      {"ends inside the second buffer, queued between the first and the second",
       6,
       1,
       {1, 1, 1, 1, 1, 1, 2, 2, 2, 0, 0, 0},
       {{}, {1}, {9}},
       true},
      // A's last frame is the last of the first buffer: it is known to have ended only when the
      // next read finds nothing, so a follow-on queued between the buffers still joins on.
      {"ends on the buffer boundary, queued after that buffer",
       4,
       1,
       {1, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0},
       {{}, {1, 9}, {}},
       true},
      {"already ended in an earlier buffer: too late",
       2,
       1,
       {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {{1}, {}, {}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mixer m;
    m.start(1, level(1, c.a_frames), 0);
    std::vector<int16_t> heard;
    std::vector<std::vector<ChannelId>> ended;
    for (int b = 0; b < 3; ++b) {
      if (b == c.queue_after_buffers) {
        EXPECT_EQ(m.set_follow_on(1, 9, level(2, 3)), c.queued);
      }
      std::vector<ChannelId> e;
      for (int16_t v : left(mix(m, 4, &e))) heard.push_back(v);
      ended.push_back(e);
      if (b == 1 && c.queued && c.a_frames == 6) {
        EXPECT_EQ(m.position(9), 2);
      }
    }
    EXPECT_EQ(heard, c.left);
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(m.voices(), 0u);
  }
}

TEST(Mixer, StoppingAVoiceDropsItsFollowOnAndALaterQueueReplacesAnEarlier) {
  Mixer m;
  m.start(1, level(1, 2), 0);
  ASSERT_TRUE(m.set_follow_on(1, 9, level(2, 3)));
  m.stop(1);
  std::vector<ChannelId> ended;
  EXPECT_EQ(left(mix(m, 4, &ended)), (std::vector<int16_t>{0, 0, 0, 0}));
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(m.take_finished().size(), 2u);

  m.start(2, level(1, 1), 0);
  ASSERT_TRUE(m.set_follow_on(2, 10, level(2, 3)));
  ASSERT_TRUE(m.set_follow_on(2, 11, level(3, 2)));
  EXPECT_EQ(left(mix(m, 4, &ended)), (std::vector<int16_t>{1, 3, 3, 0}));
  EXPECT_EQ(ended, (std::vector<ChannelId>{2, 11}));  // in the order they ended
  EXPECT_EQ(m.position(10), -1);
}

// A stop is heard as a straight fall to zero over 240 frames (5 ms), from where the voice
// stands, on both sides, in buffers of any size; the owner sees it stopped at once, it never
// completes, and nothing follows it. 12000 falls by 50 a frame, -12000 by -50.
TEST(Mixer, AStopFadesOutOverFiveMillisecondsFromWhereTheVoiceStands) {
  std::vector<int16_t> expected;
  for (int k = 0; k < 240; ++k) {
    expected.push_back(static_cast<int16_t>(50 * (239 - k)));
    expected.push_back(static_cast<int16_t>(-50 * (239 - k)));
  }
  expected.resize(2 * 300, 0);
  for (const int buffer : {300, 100, 7, 1}) {
    SCOPED_TRACE(buffer);
    Mixer m;
    std::vector<int16_t> samples;
    for (int i = 0; i < 1000; ++i) samples.insert(samples.end(), {12000, -12000});
    m.start(1, stream(2, samples), 0);
    ASSERT_TRUE(m.set_follow_on(1, 2, level(300, 100)));
    EXPECT_EQ(mix(m, 4),
              (std::vector<int16_t>{12000, -12000, 12000, -12000, 12000, -12000, 12000, -12000}));
    m.stop_soon(1);
    EXPECT_EQ(m.position(1), -1);
    EXPECT_FALSE(m.set_follow_on(1, 3, level(300, 100)));
    std::vector<int16_t> heard;
    std::vector<ChannelId> ended, all_ended;
    for (int at = 0; at < 300; at += buffer) {
      for (int16_t v : mix(m, std::min(buffer, 300 - at), &ended)) heard.push_back(v);
      all_ended.insert(all_ended.end(), ended.begin(), ended.end());
      if (at == 0) m.stop_soon(1);  // a second stop does not start the fade again
    }
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(all_ended.empty());
    EXPECT_EQ(m.voices(), 0u);
    EXPECT_EQ(m.take_finished().size(), 3u) << "the stream, its follow-on and the one refused";
  }
}

// What starts right after a cut is heard from the next buffer's first frame at its own level, the
// cut one fading under it; a voice that runs out during its fade reports nothing and nothing
// follows it; stop-all fades every voice.
TEST(Mixer, ASoundStartedAfterACutIsHeardAtOnceBesideTheFade) {
  Mixer m;
  std::vector<ChannelId> ended;
  m.start(1, level(12000, 1000), 0);
  mix(m, 4);
  m.stop_soon(1);
  m.start(2, level(7, 1000), 0);
  std::vector<int16_t> heard = left(mix(m, 250, &ended));
  for (int k = 0; k < 250; ++k)
    ASSERT_EQ(heard[static_cast<size_t>(k)], (k < 240 ? 50 * (239 - k) : 0) + 7) << k;
  EXPECT_EQ(m.position(2), 250);

  // 3 holds six frames of 2400, which fall by 10 a frame: 2390 to 2340, and then it has ended.
  m.start(3, level(2400, 6), 0);
  ASSERT_TRUE(m.set_follow_on(3, 4, level(1, 10)));
  m.stop_all_soon();
  heard = left(mix(m, 8, &ended));
  // 2 falls from 7: 7*239/240 rounds down to 6, and so on down toward 0.
  EXPECT_EQ(heard, (std::vector<int16_t>{2396, 2386, 2376, 2366, 2356, 2346, 6, 6}));
  EXPECT_TRUE(ended.empty());
  for (int b = 0; b < 29; ++b) mix(m, 8, &ended);
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(m.voices(), 0u);
  EXPECT_EQ(left(mix(m, 4, &ended)), (std::vector<int16_t>{0, 0, 0, 0}));
}

// A join is heard exactly as recorded, even where the sound before it was still fading in.
TEST(Mixer, AJoinIsNeverFaded) {
  Mixer m;
  // Ten frames of 2400 played from the fifth: 2400*1/240 = 10, then 20, 30, 40, 50.
  m.start(1, stream(1, std::vector<int16_t>(10, 2400), 5), 5);
  ASSERT_TRUE(m.set_follow_on(1, 2, level(1000, 5)));
  std::vector<ChannelId> ended;
  EXPECT_EQ(left(mix(m, 12, &ended)),
            (std::vector<int16_t>{10, 20, 30, 40, 50, 1000, 1000, 1000, 1000, 1000, 0, 0}));
  EXPECT_EQ(ended, (std::vector<ChannelId>{1, 2}));
}

TEST(Mixer, AFollowOnRunsBesideOtherVoicesAndChainsOn) {
  Mixer m;
  m.start(1, level(100, 3), 0);
  m.start(2, level(1000, 8), 0);
  ASSERT_TRUE(m.set_follow_on(1, 3, level(200, 2)));
  std::vector<ChannelId> ended;
  EXPECT_EQ(left(mix(m, 4, &ended)), (std::vector<int16_t>{1100, 1100, 1100, 1200}));
  EXPECT_EQ(ended, (std::vector<ChannelId>{1}));
  ASSERT_TRUE(m.set_follow_on(3, 4, level(300, 1)));
  EXPECT_EQ(left(mix(m, 4, &ended)), (std::vector<int16_t>{1200, 1300, 1000, 1000}));
  EXPECT_EQ(ended, (std::vector<ChannelId>{3, 4}));
  EXPECT_EQ(m.position(2), 8);
}

// The queue back to the main thread has room for the most that can end at once: every voice and
// its follow-on in one buffer. A start past the voice limit is not heard and completes at once.
TEST(Mixer, EveryVoiceAndFollowOnEndingInOneBufferAllReachTheMainThread) {
  Mixer m;
  std::vector<ChannelId> expected;
  for (ChannelId v = 1; v <= Mixer::kMaxVoices; ++v) {
    m.start(v, level(1, 1), 0);
    ASSERT_TRUE(m.set_follow_on(v, 100 + v, level(0, 1)));
  }
  m.start(99, level(1, 1), 0);  // one too many
  EXPECT_EQ(m.voices(), Mixer::kMaxVoices);
  std::vector<ChannelId> ended;
  const std::vector<int16_t> heard = left(mix(m, 4, &ended));
  EXPECT_EQ(heard, (std::vector<int16_t>{static_cast<int16_t>(Mixer::kMaxVoices), 0, 0, 0}));
  expected.push_back(99);
  for (ChannelId v = 1; v <= Mixer::kMaxVoices; ++v) {
    expected.push_back(v);
    expected.push_back(100 + v);
  }
  EXPECT_EQ(ended, expected);
  EXPECT_EQ(m.voices(), 0u);
}

// A mono stream whose frame i holds `base + i % 20000`: every frame tells where it came from.
std::unique_ptr<PcmStream> ramp(int16_t base, int frames) {
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(base + i % 20000);
  return stream(1, std::move(samples));
}

// Through rings far shorter than the sounds, topped up between buffers as the decoder thread does,
// every frame comes out once and in order, and the follow-on's first frame is the one right after
// the last of the sound before it, in the middle of a buffer.
TEST(Mixer, FollowOnIsGaplessThroughRingsShorterThanTheSounds) {
  constexpr int kA = 50'123, kB = 30'007, kBuffer = 512;
  Mixer m;
  m.start(1, ramp(-20000, kA), 0);
  ASSERT_TRUE(m.set_follow_on(1, 2, ramp(1, kB)));
  std::vector<int16_t> heard;
  std::vector<std::pair<ChannelId, size_t>> ended;  // and the frames heard by the buffer's end
  while (heard.size() < static_cast<size_t>(kA + kB + kBuffer)) {
    m.decode();
    std::vector<ChannelId> e;
    for (int16_t v : left(mix(m, kBuffer, &e))) heard.push_back(v);
    for (ChannelId id : e) ended.emplace_back(id, heard.size());
  }
  for (int i = 0; i < kA; ++i) ASSERT_EQ(heard[static_cast<size_t>(i)], -20000 + i % 20000) << i;
  for (int i = 0; i < kB; ++i) ASSERT_EQ(heard[static_cast<size_t>(kA + i)], 1 + i % 20000) << i;
  EXPECT_TRUE(std::all_of(heard.begin() + kA + kB, heard.end(), [](int16_t v) { return v == 0; }));
  // 50123 = 97 buffers and 459 frames; 80130 = 156 buffers and 258 frames.
  EXPECT_EQ(ended, (std::vector<std::pair<ChannelId, size_t>>{{1, 98 * 512}, {2, 157 * 512}}));
  EXPECT_EQ(m.underruns().buffers, 0u);
}

// A decoder that falls behind leaves silence, never old samples or junk, and the voice goes on
// from the frame where it ran dry: positions and the end stay those of the sound.
TEST(Mixer, AnUnderrunIsSilenceAndTheSoundGoesOnWhereItStopped) {
  constexpr int kFrames = 40'000, kBuffer = 8000;
  Mixer m;
  m.start(1, ramp(1, kFrames), 0);
  const std::vector<int16_t> first = left(mix(m, kBuffer));  // nothing decoded beyond the start
  const int64_t ready = m.position(1);
  ASSERT_GT(ready, 0);
  ASSERT_LT(ready, kBuffer);
  for (int64_t i = 0; i < kBuffer; ++i)
    ASSERT_EQ(first[static_cast<size_t>(i)], i < ready ? 1 + i : 0) << i;
  EXPECT_EQ(m.underruns().buffers, 1u);
  EXPECT_EQ(m.underruns().frames, static_cast<uint64_t>(kBuffer - ready));

  std::vector<ChannelId> ended;
  int64_t next = ready;
  for (int b = 0; ended.empty() && b < 20; ++b) {
    m.decode();
    const std::vector<int16_t> heard = left(mix(m, kBuffer, &ended));
    for (size_t i = 0; i < heard.size(); ++i, ++next)
      ASSERT_EQ(heard[i], next < kFrames ? 1 + next % 20000 : 0) << next;
  }
  EXPECT_EQ(ended, std::vector<ChannelId>{1});
  EXPECT_EQ(m.underruns().buffers, 1u) << "decoded on time, it never ran dry again";
}

// A stream that says when it is read and when it goes.
class WatchedStream : public PcmStream {
 public:
  WatchedStream(int64_t frames, int* reads, bool* released)
      : frames_(frames), reads_(reads), released_(released) {}
  ~WatchedStream() override { *released_ = true; }
  int channels() const override { return 1; }
  int64_t read(int16_t* out, int64_t frames) override {
    ++*reads_;
    const int64_t n = std::min(frames, frames_ - pos_);
    std::fill_n(out, n, int16_t{5});
    pos_ += n;
    return n;
  }

 private:
  int64_t frames_, pos_ = 0;
  int* reads_;
  bool* released_;
};

// Stopped while its file is only part decoded, a voice is never read again, and its stream goes
// once the mixer's owner releases what was handed back; a stop before the next buffer or after it
// (the seek bar's soft stop) alike, and a follow-on with it.
TEST(Mixer, AStopMidFileEndsTheDecodingOfItsStream) {
  for (const bool soon : {false, true}) {
    SCOPED_TRACE(soon ? "stop_soon" : "stop");
    Mixer m;
    int reads = 0, next_reads = 0;
    bool released = false, next_released = false;
    m.start(1, std::make_unique<WatchedStream>(10 * kMixRate, &reads, &released), 0);
    ASSERT_TRUE(m.set_follow_on(
        1, 2, std::make_unique<WatchedStream>(kMixRate, &next_reads, &next_released)));
    m.decode();
    mix(m, 512);
    soon ? m.stop_soon(1) : m.stop(1);
    std::vector<ChannelId> ended;
    mix(m, 512, &ended);
    const int read_before = reads, next_read_before = next_reads;
    m.decode();
    m.decode();
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(m.position(1), -1);
    EXPECT_EQ(m.voices(), 0u);
    EXPECT_FALSE(released) << "the main thread has not let it go yet";
    EXPECT_EQ(m.take_finished().size(), 2u);
    EXPECT_TRUE(released);
    EXPECT_TRUE(next_released);
    EXPECT_EQ(reads, read_before) << "never decoded on";
    EXPECT_EQ(next_reads, next_read_before);
  }
}

}  // namespace
}  // namespace lumisa::platform
