#pragma once

// The app's one source of uniform random numbers in [0, 1), seeded so that runs repeat.

#include <cstdint>

namespace lumisa::platform {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  // Uniform in [0, 1), 53 bits.
  double next();

 private:
  uint64_t s_[4];
};

}  // namespace lumisa::platform
