#pragma once

// The decoding side of the mixer: each voice's stream is decoded ahead of the audio thread into a
// ring of float samples, which is all that the callback reads. The first frames of a sound are
// decoded when it is started (on the main thread, before the callback can see it), so the first
// buffer mixed after a start already has its sound; decode() keeps every ring topped up from then
// on, on the desktop's decoder thread or, where there are no threads, from the main loop.
//
// Threads: prepare() on the main thread; decode() on one thread at a time, never the audio
// thread; a feed's ring is read by the audio thread only. The feeds are shared, so a feed that the
// mixer has let go while decode() works on it dies when decode() is done with it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/sample_ring.h"

namespace lumisa::platform {

// One play's frames on their way to the callback.
class VoiceFeed {
 public:
  VoiceFeed(std::unique_ptr<PcmStream> stream, size_t ring_frames);
  SampleRing& ring() { return ring_; }
  // Once the ring is finished: what went wrong with the stream, empty when nothing did.
  const std::string& damage() const { return damage_; }
  // Main thread: no voice plays it any more, so the decoder leaves it (its owner releases it).
  void let_go() { let_go_.store(true, std::memory_order_relaxed); }

 private:
  friend class VoiceDecoder;
  // Decoder side: decodes up to `frames` frames (no more than the ring has room for); the stream
  // is closed once it has ended. Returns how many.
  int64_t fill(size_t frames);

  std::unique_ptr<PcmStream> stream_;
  SampleRing ring_;
  std::string damage_;
  std::vector<int16_t> pcm_;   // one block as the stream gives it
  std::vector<float> stereo_;  // and as the ring takes it
  std::atomic<bool> let_go_{false};
};

class VoiceDecoder {
 public:
  // 170 ms at 48 kHz: the decoder is woken after every buffer the card takes (512 frames on the
  // desktop, 1024 in the browser), so this leaves it many buffers of slack.
  static constexpr size_t kRingFrames = 8192;
  // Decoded at the start, on the main thread: four of the desktop's buffers.
  static constexpr size_t kPrefillFrames = 2048;

  // Main thread: a feed for `stream` with its first frames decoded; nullptr for no stream.
  std::shared_ptr<VoiceFeed> prepare(std::unique_ptr<PcmStream> stream);
  // Tops up the ring of every feed still in use; returns the frames decoded.
  int64_t decode();

 private:
  std::mutex feeds_mutex_;  // feeds_: prepare() adds to it, decode() walks it
  std::vector<std::weak_ptr<VoiceFeed>> feeds_;
  std::mutex decoding_;  // one decode() at a time
  std::vector<std::shared_ptr<VoiceFeed>> walk_;
};

}  // namespace lumisa::platform
