#include "resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumisa::pack {

std::vector<float> resample(std::span<const float> in, int from_rate, int to_rate) {
  if (from_rate == to_rate || in.empty()) return {in.begin(), in.end()};
  const double ratio = static_cast<double>(to_rate) / from_rate;
  const auto out_size = static_cast<std::size_t>(std::llround(in.size() * ratio));
  // When going down in rate the filter's cut-off follows the new Nyquist.
  const double cutoff = std::min(1.0, ratio);
  constexpr int kHalfTaps = 16;
  const double reach = kHalfTaps / cutoff;
  std::vector<float> out(out_size);
  const auto n = static_cast<long>(in.size());
  for (std::size_t i = 0; i < out_size; ++i) {
    const double t = i / ratio;
    const long first = std::max(0L, static_cast<long>(std::ceil(t - reach)));
    const long last = std::min(n - 1, static_cast<long>(std::floor(t + reach)));
    double sum = 0;
    double weights = 0;
    for (long k = first; k <= last; ++k) {
      const double x = (t - k) * cutoff;
      const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double w = 0.5 * (1 + std::cos(std::numbers::pi * x / kHalfTaps));  // Hann
      sum += in[static_cast<std::size_t>(k)] * sinc * w;
      weights += sinc * w;
    }
    // Normalising by the summed weights keeps the level right at the edges,
    // where part of the window falls outside the recording.
    out[i] = static_cast<float>(weights != 0 ? sum / weights : 0.0);
  }
  return out;
}

}  // namespace lumisa::pack
