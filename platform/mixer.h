#pragma once

// Our own mixer: voices of PCM streams summed with saturation into 16-bit stereo. The audio
// callback calls mix() under the device lock; positions are the exact frames mixed so far. A voice
// may carry a follow-on that takes its place from the frame where its stream ends, inside the
// same buffer, so that one sound runs into the next without a gap.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"

namespace lumisa::platform {

class Mixer {
 public:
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
  // Writes `frames` stereo frames into `out` (2 * frames samples), returns the voices that ended
  // (a voice before its follow-on). A stream that returns fewer frames than asked ends there.
  std::vector<DeviceCompletion> mix(int16_t* out, int frames);
  size_t voices() const { return voices_.size(); }
  // Streams no voice needs any more, for the caller to release away from the audio thread.
  std::vector<std::unique_ptr<PcmStream>> take_finished();

 private:
  struct Voice {
    ChannelId id = 0;
    std::unique_ptr<PcmStream> stream;
    int64_t pos = 0;
    ChannelId next_id = 0;
    std::unique_ptr<PcmStream> next;
    bool stopping = false;  // heard to the end of this buffer, then gone
  };
  void drop_stopping();
  void retire(Voice& v);

  std::vector<Voice> voices_;
  std::vector<int32_t> acc_;
  std::vector<int16_t> scratch_;
  std::vector<std::unique_ptr<PcmStream>> finished_;
};

}  // namespace lumisa::platform
