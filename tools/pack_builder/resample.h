#pragma once

#include <span>
#include <vector>

namespace lumisa::pack {

// Windowed-sinc sample rate conversion for imported recordings, which come at
// 44.1 kHz or lower while Opus wants 48 kHz. Keeps the duration: the output
// has round(in.size() * to / from) samples.
std::vector<float> resample(std::span<const float> in, int from_rate, int to_rate);

}  // namespace lumisa::pack
