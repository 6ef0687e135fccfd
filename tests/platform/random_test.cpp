#include "platform/base/random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace lumisa::platform {
namespace {

std::vector<double> draw(RandomSource& r, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(r.next());
  return out;
}

TEST(RandomSource, StaysInUnitIntervalAndCoversIt) {
  RandomSource r(7);
  std::array<int, 10> buckets{};
  double sum = 0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    const double v = r.next();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    ++buckets[static_cast<size_t>(v * 10)];
    sum += v;
  }
  // Loose bounds: only a broken generator (stuck, biased, short period) falls outside them.
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
  for (int b : buckets) EXPECT_NEAR(b, kDraws / 10, kDraws / 100);
}

TEST(RandomSource, SameSeedRepeatsAndOtherSeedsDiffer) {
  RandomSource a(1234), b(1234), c(1235), zero(0);
  const auto first = draw(a, 100);
  EXPECT_EQ(first, draw(b, 100));
  EXPECT_NE(first, draw(c, 100));
  // A zero seed must not leave the generator in its all-zero fixed point.
  const auto z = draw(zero, 3);
  EXPECT_FALSE(z[0] == 0 && z[1] == 0 && z[2] == 0);
  a.reseed(1234);
  EXPECT_EQ(first, draw(a, 100));
}

}  // namespace
}  // namespace lumisa::platform
