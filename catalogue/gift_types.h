// Row types of the gift tables. The rows are in gift_table_rows.h; include
// gift_table.h for the look-ups.
#pragma once

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumisa::catalogue {

// A gift asset: G + surah + running number (gift_name).
struct GiftId {
  int surah = 0;
  int number = 0;
  friend constexpr bool operator==(const GiftId&, const GiftId&) = default;
};

// One piece of a gift pool: the gifts first..last of a surah (counting down when last < first,
// as in G080012, G080011, ..., G080001), the whole run repeated `times` times ("(G078001..G078004)
// x3").
struct PoolRun {
  int surah = 0;
  int first = 0;
  int last = 0;
  int times = 1;

  constexpr int span_length() const { return (last >= first ? last - first : first - last) + 1; }
  constexpr int length() const { return span_length() * times; }
  constexpr GiftId at(int index) const {
    const int step = index % span_length();
    return GiftId{surah, last >= first ? first + step : first - step};
  }
};

constexpr PoolRun gift(int surah, int number) {
  return PoolRun{surah, number, number, 1};
}
constexpr PoolRun gifts(int surah, int first, int last) {
  return PoolRun{surah, first, last, 1};
}
constexpr PoolRun repeat(PoolRun run, int times) {
  run.times = times;
  return run;
}

namespace gift_detail {
// Reached only while building a table with more entries than its row has room for; being
// non-constexpr, it turns that into a compile error.
[[noreturn]] inline void capacity_exceeded() {
  std::abort();
}

template <typename T, std::size_t N>
struct SmallList {
  std::array<T, N> items{};
  int count = 0;

  constexpr SmallList() = default;
  constexpr SmallList(std::initializer_list<T> list) {
    if (list.size() > N) capacity_exceeded();
    for (const T& item : list) items[count++] = item;
  }
  constexpr const T* begin() const { return items.data(); }
  constexpr const T* end() const { return items.data() + count; }
  constexpr int size() const { return count; }
  constexpr const T& operator[](int index) const { return items[index]; }
};
}  // namespace gift_detail

inline constexpr std::size_t kMaxPoolRuns = 6;
inline constexpr std::size_t kMaxSlots = 14;
inline constexpr std::size_t kMaxTurns = 5;

struct GiftPool {
  gift_detail::SmallList<PoolRun, kMaxPoolRuns> runs;

  constexpr int length() const {
    int total = 0;
    for (const PoolRun& run : runs) total += run.length();
    return total;
  }
  // Entry `index` of the pool in its listed (unshuffled) order; none outside the pool.
  constexpr std::optional<GiftId> at(int index) const {
    if (index < 0) return std::nullopt;
    for (const PoolRun& run : runs) {
      if (index < run.length()) return run.at(index);
      index -= run.length();
    }
    return std::nullopt;
  }
};

constexpr GiftPool pool(std::initializer_list<PoolRun> runs) {
  return GiftPool{runs};
}

// Where the opening verse's gift (verse index 0, part 1 only) stands.
enum class OpeningPlace {
  kSlot,           // at the slot given
  kMirroredSlot0,  // at (-gift_slot_x[0], -gift_slot_y[0]): on the screen but out of sight
};

struct OpeningGift {
  OpeningPlace place = OpeningPlace::kSlot;
  int slot = 0;
};

// Where a gift stands: slot k is (gift_slot_x[k], gift_slot_y[k]); mirrored means the negated
// point.
struct GiftPlace {
  int slot = 0;
  bool mirrored = false;
  friend constexpr bool operator==(const GiftPlace&, const GiftPlace&) = default;
};

// The debug line "yes" that make_gift writes when it places one verse index of one part.
struct DebugMark {
  int part = 0;  // 0: the surah writes no such line
  int verse_index = 0;
};

using SlotList = gift_detail::SmallList<int, kMaxSlots>;

// Gift placement: a part whose verse indexes 1, 2, 3, ... stand in the slots listed, in that order.
struct PartPlacement {
  int surah = 0;
  int part = 0;
  SlotList slots;
};

struct Turn {
  int verse_index = 0;
  double degrees = 0;  // positive turns clockwise
};

// Gift turns: the turned gifts of one surah.
struct SurahTurns {
  int surah = 0;
  gift_detail::SmallList<Turn, kMaxTurns> turns;
};

// The per-surah GiftTable. pool, shuffled and scale drive make_gift; the *_listed columns are
// the figures stated alongside the data (pool entries, highest verse index, highest slot), kept so
// that the tests can hold them against what the data really gives.
struct GiftTable {
  int surah = 0;
  bool shuffled = false;
  GiftPool pool;
  int pool_entries_listed = 0;         // entries in the pool
  int highest_verse_index_listed = 0;  // highest verse index of any part
  OpeningGift opening;                 // where the opening verse's gift stands
  double scale = 1.0;                  // gift scale
  std::string_view front_element;      // stays in front of the gifts, or empty
  int highest_slot_listed = 0;         // highest slot used ...
  int slot_count_listed = 0;           // ... of this many slots
  DebugMark yes_line;

  constexpr bool writes_yes_line(int part, int verse_index) const {
    return yes_line.part != 0 && yes_line.part == part && yes_line.verse_index == verse_index;
  }

  // Defined in gift_table.h, where the placement and turn rows are known.
  constexpr const PartPlacement* placement(int part) const;
  constexpr std::optional<GiftPlace> place_of(int part, int verse_index) const;
  constexpr double turn_of(int verse_index) const;
  // The pool's asset names in listed order: gift_pool before any shuffle.
  std::vector<std::string> pool_names() const;
};

}  // namespace lumisa::catalogue
