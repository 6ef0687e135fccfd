#pragma once

// A fixed-size queue from one thread to one other, without locks or allocation: what the audio
// thread hands back to the main loop. push() on the producing thread only, pop() on the consuming
// one only. Holds at most N - 1 items.

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace lumisa::platform {

template <typename T, size_t N>
class SpscQueue {
  static_assert(N >= 2);

 public:
  // False (and `item` left as it was) when the queue is full.
  bool push(T& item) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t next = (tail + 1) % N;
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = std::move(item);
    tail_.store(next, std::memory_order_release);
    return true;
  }
  bool pop(T& out) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    out = std::move(slots_[head]);
    head_.store((head + 1) % N, std::memory_order_release);
    return true;
  }
  bool empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
  }
  static constexpr size_t capacity() { return N - 1; }

 private:
  std::array<T, N> slots_{};
  std::atomic<size_t> head_{0}, tail_{0};
};

}  // namespace lumisa::platform
