// Look-ups over the per-surah GiftTable. make_gift draws from the pool (shuffled
// first where the table says so), places by place_of, turns by turn_of and scales by scale.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/gift_table_rows.h"
#include "catalogue/gift_types.h"
#include "catalogue/surah_catalogue.h"

namespace lumisa::catalogue {

constexpr const GiftTable* find_gift_table(int surah) {
  for (const GiftTable& table : kGiftTableRows)
    if (table.surah == surah) return &table;
  return nullptr;
}

constexpr const PartPlacement* GiftTable::placement(int part) const {
  for (const PartPlacement& row : kPlacementRows)
    if (row.surah == surah && row.part == part) return &row;
  return nullptr;
}

// The place of the gift of verse index v of a part. None for a part the surah does not have,
// for an index outside the part's list, and for index 0 outside part 1: no caller makes such a
// gift, and the data says nothing about it.
constexpr std::optional<GiftPlace> GiftTable::place_of(int part, int verse_index) const {
  const std::optional<PartEntry> entry = SurahCatalogue::part(surah, part);
  if (!entry || verse_index < entry->start_index() || verse_index > entry->last_index())
    return std::nullopt;
  if (verse_index == 0)
    return GiftPlace{opening.slot, opening.place == OpeningPlace::kMirroredSlot0};
  const PartPlacement* exception = placement(part);
  if (exception == nullptr) return GiftPlace{verse_index, false};
  if (verse_index > exception->slots.size()) return std::nullopt;
  return GiftPlace{exception->slots[verse_index - 1], false};
}

constexpr double GiftTable::turn_of(int verse_index) const {
  for (const SurahTurns& row : kTurnRows) {
    if (row.surah != surah) continue;
    for (const Turn& turn : row.turns)
      if (turn.verse_index == verse_index) return turn.degrees;
  }
  return 0;
}

// The 79 gift assets in the order kGiftAssetRuns lists them.
std::vector<GiftId> all_gift_ids();

}  // namespace lumisa::catalogue
