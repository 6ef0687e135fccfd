// Read-only look-ups over the surah catalogue. All of them are total: a surah, part or button
// outside the table gives no entry rather than a fault.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "catalogue/surah_entry.h"
#include "catalogue/surah_table.h"

namespace lumisa::catalogue {

class SurahCatalogue {
 public:
  static constexpr std::span<const SurahEntry> surahs() { return kSurahRows; }

  // The row of a surah number; nullptr for a number outside the table.
  static constexpr const SurahEntry* find(int surah) {
    for (const SurahEntry& entry : kSurahRows)
      if (entry.number == surah) return &entry;
    return nullptr;
  }

  // The surah that an index button (mainBtn0..mainBtn37) chooses; nullptr for any other name.
  static constexpr const SurahEntry* find_by_index_button(std::string_view button) {
    for (const SurahEntry& entry : kSurahRows)
      if (entry.index_button == button) return &entry;
    return nullptr;
  }

  static constexpr std::optional<PartEntry> part(int surah, int part_number) {
    const SurahEntry* entry = find(surah);
    if (entry == nullptr) return std::nullopt;
    return entry->part(part_number);
  }

  // The recitation's choice of lists: a surah with one part has one list whatever part
  // holds; otherwise the part itself, and none for a part the surah does not have (the caller
  // then keeps the lists it had).
  static constexpr std::optional<PartEntry> part_for_lists(int surah, int part_of_soura) {
    const SurahEntry* entry = find(surah);
    if (entry == nullptr) return std::nullopt;
    return entry->part(entry->has_parts() ? part_of_soura : 1);
  }

  static constexpr int total_parts() {
    int parts = 0;
    for (const SurahEntry& entry : kSurahRows) parts += entry.part_count;
    return parts;
  }

  static constexpr int total_verses() {
    int verses = 0;
    for (const SurahEntry& entry : kSurahRows) verses += entry.verse_count;
    return verses;
  }
};

static_assert(SurahCatalogue::total_parts() == 85);
static_assert(SurahCatalogue::total_verses() == 571);

}  // namespace lumisa::catalogue
