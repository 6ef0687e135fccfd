// How each surah is divided into parts: the app's own catalogue, which the builder links, so the
// pack and the app can never divide a surah differently. The builder still checks the verse
// counts against the text data file, so a text that disagrees stops the build.
#pragma once

#include <cstddef>
#include <span>

#include "catalogue/surah_catalogue.h"

namespace lumisa::pack {

using SurahParts = catalogue::SurahEntry;
using PartRange = catalogue::VerseRange;

// Surah 1, then 78 to 114, in the order the app lists them.
inline constexpr std::span<const SurahParts> all_surah_parts() {
  return catalogue::SurahCatalogue::surahs();
}

inline constexpr const SurahParts* find_surah_parts(int surah) {
  return catalogue::SurahCatalogue::find(surah);
}

// The surah's parts in order, first verse to last.
inline constexpr std::span<const PartRange> part_ranges(const SurahParts& surah) {
  return std::span<const PartRange>(surah.parts.data(), static_cast<std::size_t>(surah.part_count));
}

}  // namespace lumisa::pack
