// Placeholder sounds for the recitations and tafsir tracks we have no
// recordings of yet. They must be obviously not speech to anyone listening,
// pleasant enough to sit through, and audible from their first to their last
// millisecond: the app's timing between verses is measured on them.
#pragma once

#include <cstdint>
#include <vector>

namespace lumisa::pack {

inline constexpr int kPackSampleRate = 48000;

// Lengths follow the text so that a long verse or part sounds long:
// recitations 1 to 8 s, tafsir tracks 20 to 90 s.
int recitation_placeholder_ms(int letters);
int tafsir_placeholder_ms(int letters);

// Mono samples at kPackSampleRate, exactly ms long. The seed varies the
// melody so neighbouring verses are told apart.
std::vector<float> recitation_placeholder(int ms, std::uint32_t seed);
// A slow, warmer pattern, so a tafsir placeholder never passes for a verse.
std::vector<float> tafsir_placeholder(int ms, std::uint32_t seed);

}  // namespace lumisa::pack
