#pragma once

// Our own mixer: voices of PCM streams summed with saturation into 16-bit stereo. The audio
// callback calls mix() under the device lock; positions are the exact frames mixed so far. A voice
// may carry a follow-on that takes its place from the frame where its stream ends, inside the
// same buffer, so that one sound runs into the next without a gap.
//
// Threads: mix() runs on the audio thread and only reads streams and sums samples: its buffers are
// made beforehand and it takes no lock of its own. What it has finished with (a voice that ended,
// the streams of one that was stopped) goes back through a fixed-size queue; the main thread
// empties it in take_completions() and take_finished(), and releases the streams there. The queue
// always has room: there are at most kMaxVoices voices, each holding at most two streams, and the
// main thread empties it before it hands the mixer another.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/spsc_queue.h"

namespace lumisa::platform {

class Mixer {
 public:
  // Voices at once; a start beyond them is not heard and completes at once.
  static constexpr size_t kMaxVoices = 32;

  Mixer();

  // `from_frame` is where `stream` stands: positions count on from it.
  void start(ChannelId id, std::unique_ptr<PcmStream> stream, int64_t from_frame);
  // `next` plays as voice `next_id` from the frame where voice `id` ends, its position counted
  // from 0 there. Replaces a follow-on queued before. False (nothing queued, `next` put aside
  // with the finished streams) when `id` is not playing.
  bool set_follow_on(ChannelId id, ChannelId next_id, std::unique_ptr<PcmStream> next);
  // Also drops the voice's queued follow-on.
  void stop(ChannelId id);
  void stop_all();
  // Stops as stop() does, but the voice is still heard to the end of the next buffer mixed unless
  // a start comes first: a stop followed by a start (a seek) swaps the two within one buffer,
  // with no buffer of silence while the new stream is opened. It never completes either way.
  void stop_soon(ChannelId id);
  void stop_all_soon();
  // -1 for an unknown id.
  int64_t position(ChannelId id) const;
  // Audio thread: writes `frames` stereo frames into `out` (2 * frames samples); returns how many
  // voices ended in them (a voice before its follow-on). A stream that returns fewer frames than
  // asked ends there. Allocates nothing.
  int mix(int16_t* out, int frames);
  size_t voices() const { return voices_.size(); }
  // What the mix is multiplied by, 0 (silent) to 1 (as recorded); from any thread.
  void set_gain(double gain);
  double gain() const { return gain_.load(std::memory_order_relaxed); }
  // Voices left after the last mix or change, readable from any thread without the lock.
  size_t voices_now() const { return voice_count_.load(std::memory_order_acquire); }
  // Main thread: the voices that played to their end since the last call, in the order they
  // ended, each with what went wrong with its stream (empty when nothing did).
  std::vector<DeviceCompletion> take_completions();
  // Main thread: streams no voice needs any more, for the caller to release away from the audio
  // thread (completed voices' streams are among them once take_completions() has read them).
  std::vector<std::unique_ptr<PcmStream>> take_finished();

 private:
  struct Voice {
    ChannelId id = 0;
    std::unique_ptr<PcmStream> stream;
    int64_t pos = 0;
    ChannelId next_id = 0;
    std::unique_ptr<PcmStream> next;
    bool stopping = false;  // heard to the end of this buffer, then gone
    bool silent = false;    // stopped and heard out: waits only to be handed back
  };
  struct HandedBack {
    ChannelId id = 0;
    bool ended = false;  // the voice played to its end (else only its stream comes back)
    std::unique_ptr<PcmStream> stream;
  };
  static constexpr int kChunkFrames = 1024;

  void drop_stopping();
  void retire(Voice& v);  // main thread
  void collect();         // main thread: empties the queue
  bool hand_back(ChannelId id, bool ended, std::unique_ptr<PcmStream>& stream);  // audio thread
  int mix_chunk(int16_t* out, int frames);
  void counted() { voice_count_.store(voices_.size(), std::memory_order_release); }

  std::vector<Voice> voices_;
  std::vector<int32_t> acc_;
  std::vector<int16_t> scratch_;
  SpscQueue<HandedBack, 4 * kMaxVoices + 1> back_;
  std::atomic<size_t> voice_count_{0};
  std::atomic<double> gain_{1.0};
  std::vector<DeviceCompletion> completions_;
  std::vector<std::unique_ptr<PcmStream>> finished_;
};

}  // namespace lumisa::platform
