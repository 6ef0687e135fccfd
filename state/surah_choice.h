#pragma once

// The surah and part the child chose on the index, handed to the surah screen when it is made.
// The surah screen keeps its own copy (the part changes with the part buttons) and hands it to
// its routines; the AppState fields of the selection only record it for the trace.

#include <cstdint>

namespace lumisa::state {

struct SurahChoice {
  int32_t surah = 0;
  int32_t part = 1;
  // How many parts the surah has; only the part buttons read it.
  int32_t part_count = 1;
  friend constexpr bool operator==(const SurahChoice&, const SurahChoice&) = default;
};

}  // namespace lumisa::state
