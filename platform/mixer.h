#pragma once

// Our own mixer: voices of decoded PCM summed with saturation into 16-bit stereo. The audio
// callback calls mix() under the device lock; positions are the exact frames mixed so far.

#include <cstdint>
#include <vector>

#include "platform/audio.h"

namespace lumisa::platform {

class Mixer {
 public:
  void start(ChannelId id, std::shared_ptr<const Pcm> pcm, int64_t from_frame);
  void stop(ChannelId id);
  void stop_all();
  // -1 for an unknown id.
  int64_t position(ChannelId id) const;
  // Writes `frames` stereo frames into `out` (2 * frames samples), returns the ids that ended.
  std::vector<ChannelId> mix(int16_t* out, int frames);
  size_t voices() const { return voices_.size(); }

 private:
  struct Voice {
    ChannelId id;
    std::shared_ptr<const Pcm> pcm;
    int64_t pos;
  };
  std::vector<Voice> voices_;
  std::vector<int32_t> acc_;
};

}  // namespace lumisa::platform
