#pragma once

// Stereo frames of float samples from one producer (the decoder) to one consumer (the audio
// callback), without locks or allocation once made: write() on the producing thread only, read()
// and the checks of what is there on the consuming one only. The producer marks the end with
// finish() after its last write; the consumer, seeing finished() and then nothing available,
// knows the sound ended on the last frame it read.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumisa::platform {

class SampleRing {
 public:
  // Room for at least `frames` frames (rounded up to a power of two).
  explicit SampleRing(size_t frames)
      : mask_(std::bit_ceil(std::max<size_t>(frames, 2)) - 1), samples_(2 * (mask_ + 1)) {}

  size_t capacity() const { return mask_ + 1; }

  // Producer: frames that can be written now.
  size_t space() const {
    return capacity() -
           (tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire));
  }
  // Producer: up to `frames` frames of `stereo` (two samples each); returns how many went in.
  size_t write(const float* stereo, size_t frames) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t n = std::min(frames, space());
    for (size_t i = 0; i < n; ++i) {
      const size_t at = 2 * ((tail + i) & mask_);
      samples_[at] = stereo[2 * i];
      samples_[at + 1] = stereo[2 * i + 1];
    }
    tail_.store(tail + n, std::memory_order_release);
    return n;
  }
  // Producer: nothing more follows what has been written.
  void finish() { finished_.store(true, std::memory_order_release); }

  // Consumer: frames ready to be read.
  size_t available() const {
    return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_relaxed);
  }
  // Consumer: read before available(), true means available() is all there will ever be.
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Consumer: hands up to `frames` frames to `take(const float* stereo, size_t frames)`, in at
  // most two runs (where the ring wraps), and lets their room go; returns how many.
  template <typename Take>
  size_t read(size_t frames, Take&& take) {
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t n = std::min(frames, available());
    const size_t start = head & mask_;
    const size_t first = std::min(n, capacity() - start);
    if (first > 0) take(samples_.data() + 2 * start, first);
    if (n > first) take(samples_.data(), n - first);
    head_.store(head + n, std::memory_order_release);
    return n;
  }

 private:
  const size_t mask_;
  std::vector<float> samples_;
  // Frames written and read since the start; they only grow, and their difference is what waits.
  std::atomic<size_t> head_{0}, tail_{0};
  std::atomic<bool> finished_{false};
};

}  // namespace lumisa::platform
