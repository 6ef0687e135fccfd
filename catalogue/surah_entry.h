// Row types of the surah catalogue. The rows themselves are in surah_table.h.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumisa::catalogue {

// A point in a layout's design units (850 x 480), the same units as the layouts' markers.
struct Point {
  double x = 0;
  double y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// Where the recitation screen puts the verse picture or the stars: at a marker of the surah's
// layout, read at run time, or at a fixed point that the catalogue gives.
struct Anchor {
  std::string_view marker;  // empty for a fixed point
  Point point;              // only meaningful when marker is empty
  constexpr bool is_fixed() const { return marker.empty(); }
  friend constexpr bool operator==(const Anchor&, const Anchor&) = default;
};

inline constexpr std::string_view kPictureMarker = "position0";

constexpr Anchor at_marker(std::string_view marker) {
  return Anchor{marker, {}};
}
constexpr Anchor at_point(double x, double y) {
  return Anchor{{}, Point{x, y}};
}

struct VerseRef {
  int surah = 0;
  int verse = 0;
  friend constexpr bool operator==(const VerseRef&, const VerseRef&) = default;
};

// Entry 0 of every part's lists: the first verse of surah 1.
inline constexpr VerseRef kOpeningVerse{1, 1};

struct VerseRange {
  int first = 0;
  int last = 0;
  constexpr int count() const { return last - first + 1; }
  constexpr bool empty() const { return first == 0 && last == 0; }
};

// How a part's picture and recitation lists begin.
enum class ListStart {
  kOpeningVerse,  // entry 0 is the opening verse, entries 1..n the part's verses
  kOwnVerses,     // surah 1: the list is the part's own verses from entry 0
};

inline constexpr int kMaxParts = 6;

// Where playback of a part starts: index 0 (the opening verse) in part 1, index 1 in later parts.
// Everything that starts or restarts a part asks here.
constexpr int start_index(int part) {
  return part == 1 ? 0 : 1;
}

struct PartEntry {
  int surah = 0;
  int number = 0;  // from 1
  VerseRange verses;
  ListStart list_start = ListStart::kOpeningVerse;

  constexpr int list_length() const {
    return verses.count() + (list_start == ListStart::kOpeningVerse ? 1 : 0);
  }
  constexpr int last_index() const { return list_length() - 1; }
  constexpr int start_index() const { return catalogue::start_index(number); }

  // The verse named at `index` of both lists; none outside the list.
  constexpr std::optional<VerseRef> verse_at(int index) const {
    if (index < 0 || index >= list_length()) return std::nullopt;
    if (list_start == ListStart::kOwnVerses) return VerseRef{surah, verses.first + index};
    if (index == 0) return kOpeningVerse;
    return VerseRef{surah, verses.first + index - 1};
  }

  std::vector<std::string> picture_list() const;     // becomes verse_pictures
  std::vector<std::string> recitation_list() const;  // becomes verse_sounds
  std::string tafsir_track() const;                  // the single entry of tafsir_tracks
};

struct SurahEntry {
  int number = 0;                             // 1 or 78..114
  std::string_view index_button;              // mainBtn0..mainBtn37
  int verse_count = 0;                        // the surah's last verse
  int part_count = 0;                         // 1..6, as listed
  std::array<VerseRange, kMaxParts> parts{};  // the first part_count are used, the rest empty
  ListStart list_start = ListStart::kOpeningVerse;
  Anchor picture_anchor;
  Anchor stars_anchor;
  bool tap_animates_flower = false;  // a gift tap starts the gift's inner clip FLOWER

  constexpr bool has_parts() const { return part_count > 1; }

  constexpr std::optional<PartEntry> part(int part_number) const {
    if (part_number < 1 || part_number > part_count) return std::nullopt;
    return PartEntry{number, part_number, parts[part_number - 1], list_start};
  }
};

}  // namespace lumisa::catalogue
