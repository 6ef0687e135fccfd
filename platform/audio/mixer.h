#pragma once

// Our own mixer: voices of PCM streams summed with saturation into 16-bit stereo. The audio
// callback calls mix() under the device lock; positions are the exact frames mixed so far. A voice
// may carry a follow-on that takes its place from the frame where its stream ends, inside the
// same buffer, so that one sound runs into the next without a gap.
//
// Threads: mix() runs on the audio thread and only copies samples that are ready: each stream is
// decoded ahead of it into a ring (platform/audio/voice_decoder.h) by decode(), which the owner
// runs on a thread of its own or from the main loop, never on the audio thread. mix() allocates
// nothing, takes no lock and reads no stream. What it has finished with (a voice that ended, the
// feeds of one that was stopped) goes back through a fixed-size queue; the main thread empties it
// in take_completions() and take_finished(), and releases the feeds there. The queue always has
// room: there are at most kMaxVoices voices playing and as many fading out, each holding at most
// two feeds, and the main thread empties it before it hands the mixer another.
//
// A ring that runs dry before its sound ends (the decoder fell behind) is an underrun: the voice
// is silent for the rest of that buffer and goes on from the same frame in the next, so positions
// and ends stay those of the sound; each one is counted.
//
// A sound cut short would stop on whatever sample it stood at, and that step is heard as a tick.
// So a stopped voice is heard on for kFadeFrames (5 ms), its level falling in a straight line to
// zero, and a voice started in the middle of its sound (a seek) rises the same way. To the owner
// the stop takes effect at once all the same: the voice has no position, never completes and
// nothing follows it on. A follow-on joins with no fade at all, sample for sample.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/voice_decoder.h"
#include "platform/base/spsc_queue.h"

namespace lumisa::platform {

class Mixer {
 public:
  // Voices at once; a start beyond them is not heard and completes at once.
  static constexpr size_t kMaxVoices = 32;
  // How long a cut takes to fade: 5 ms.
  static constexpr int kFadeFrames = kMixRate / 200;

  Mixer();

  // Main thread, and without the device lock: `stream` with its first frames decoded, to be
  // handed to start() or set_follow_on(). nullptr for no stream.
  std::shared_ptr<VoiceFeed> prepare(std::unique_ptr<PcmStream> stream) {
    return decoder_.prepare(std::move(stream));
  }
  // `from_frame` is where the feed's stream stands: positions count on from it. From past 0 it
  // fades in. A voice already playing as `id` is stopped as stop_soon() does.
  void start(ChannelId id, std::shared_ptr<VoiceFeed> feed, int64_t from_frame);
  void start(ChannelId id, std::unique_ptr<PcmStream> stream, int64_t from_frame) {
    start(id, prepare(std::move(stream)), from_frame);
  }
  // `next` plays as voice `next_id` from the frame where voice `id` ends, its position counted
  // from 0 there. Replaces a follow-on queued before. False (nothing queued, `next` put aside
  // with the finished feeds) when `id` is not playing.
  bool set_follow_on(ChannelId id, ChannelId next_id, std::shared_ptr<VoiceFeed> next);
  bool set_follow_on(ChannelId id, ChannelId next_id, std::unique_ptr<PcmStream> next) {
    return set_follow_on(id, next_id, prepare(std::move(next)));
  }
  // Decodes ahead for every voice; from one thread at a time, never the audio thread. Returns the
  // frames decoded.
  int64_t decode() { return decoder_.decode(); }
  // Silent at once, with no fade (for an owner that closes); also drops the queued follow-on.
  void stop(ChannelId id);
  void stop_all();
  // Stops as stop() does, but the voice fades out over the next kFadeFrames mixed, beside
  // whatever starts in the meantime (a seek's new stream is heard from the next buffer, with no
  // silence while it is opened). It never completes, and nothing follows it on.
  void stop_soon(ChannelId id);
  void stop_all_soon();
  // -1 for an unknown id.
  int64_t position(ChannelId id) const;
  // Audio thread: writes `frames` stereo frames into `out` (2 * frames samples); returns how many
  // voices ended in them (a voice before its follow-on). A stream that returns fewer frames than
  // asked ends there. Allocates nothing, locks nothing, decodes nothing.
  int mix(int16_t* out, int frames);
  size_t voices() const { return voices_.size(); }
  // Audio thread, after mix(): whether a ring of a voice has run down to half, so that its
  // decoder is due (waking it after every buffer would cost the callback a wake each time).
  bool wants_decoding() const;
  // What the mix is multiplied by, 0 (silent) to 1 (as recorded); from any thread.
  void set_gain(double gain);
  double gain() const { return gain_.load(std::memory_order_relaxed); }
  // Voices left after the last mix or change, readable from any thread without the lock.
  size_t voices_now() const { return voice_count_.load(std::memory_order_acquire); }
  // Main thread: the voices that played to their end since the last call, in the order they
  // ended, each with what went wrong with its stream (empty when nothing did).
  std::vector<DeviceCompletion> take_completions();
  // Main thread: feeds no voice needs any more, for the caller to release away from the audio
  // thread (completed voices' feeds are among them once take_completions() has read them).
  std::vector<std::shared_ptr<VoiceFeed>> take_finished();
  // Buffers in which a voice ran dry before its end, and the frames of silence that gave; from
  // any thread.
  struct Underruns {
    uint64_t buffers = 0;
    uint64_t frames = 0;
  };
  Underruns underruns() const {
    return {underrun_buffers_.load(std::memory_order_relaxed),
            underrun_frames_.load(std::memory_order_relaxed)};
  }

 private:
  struct Voice {
    ChannelId id = 0;
    std::shared_ptr<VoiceFeed> feed;
    int64_t pos = 0;
    ChannelId next_id = 0;
    std::shared_ptr<VoiceFeed> next;
    bool stopping = false;  // fading out, then gone
    bool silent = false;    // stopped and heard out: waits only to be handed back
    int fade_out = 0;       // frames of its fade-out still to be heard, while stopping
    int fade_in = 0;        // frames of its fade-in still to be heard
  };
  struct HandedBack {
    ChannelId id = 0;
    bool ended = false;  // the voice played to its end (else only its feed comes back)
    std::shared_ptr<VoiceFeed> feed;
  };
  static constexpr int kChunkFrames = 1024;

  void begin_fade_out(Voice& v);
  // Mixes up to `frames` frames of `v` into `dst`, scaled by its fades; returns how many.
  static int64_t read_fading(Voice& v, int32_t* dst, int64_t frames);
  void put_aside(std::shared_ptr<VoiceFeed>&& feed);  // main thread: for take_finished()
  void retire(Voice& v);                              // main thread
  void collect();                                     // main thread: empties the queue
  bool hand_back(ChannelId id, bool ended, std::shared_ptr<VoiceFeed>& feed);  // audio thread
  int mix_chunk(int16_t* out, int frames);
  void counted() { voice_count_.store(voices_.size(), std::memory_order_release); }

  VoiceDecoder decoder_;
  std::vector<Voice> voices_;
  std::vector<int32_t> acc_;
  // At most kMaxVoices voices playing and as many fading out, each with two feeds.
  SpscQueue<HandedBack, 4 * kMaxVoices + 1> back_;
  std::atomic<size_t> voice_count_{0};
  std::atomic<double> gain_{1.0};
  std::atomic<uint64_t> underrun_buffers_{0}, underrun_frames_{0};
  bool short_of_samples_ = false;  // audio thread: a voice ran dry in the buffer being mixed
  std::vector<DeviceCompletion> completions_;
  std::vector<std::shared_ptr<VoiceFeed>> finished_;
};

}  // namespace lumisa::platform
