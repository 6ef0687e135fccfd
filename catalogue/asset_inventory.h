// Every asset name the catalogue can ask the pack for:
// what the pack builder must produce and the pack linter must find. Layout files are checked
// separately, against layout_table.h and selection_table.h.
#pragma once

#include <string>
#include <vector>

namespace lumisa::catalogue {

enum class AssetKind {
  kVersePicture,  // 571
  kRecitation,    // 571
  kTafsirTrack,   // 85
  kGift,          // 79
  kStars,         // GroupStars
  kCelebration,   // Celebration
  kSeekBarTrack,  // Track_mc
  kSeekBarKnob,   // Fader_btn
  kEffect,        // fx_touch, fx_gift, fx_stars, fx_page, fx_cheer
};

struct AssetEntry {
  AssetKind kind;
  std::string name;
};

// In catalogue order: verse pictures and recitations by surah and verse, tafsir tracks by surah
// and part, the gifts in the order kGiftAssetRuns lists them, then GroupStars, Celebration,
// Track_mc, Fader_btn and the interface sounds.
std::vector<AssetEntry> all_assets();
std::vector<std::string> all_asset_names();
std::vector<std::string> asset_names_of(AssetKind kind);

}  // namespace lumisa::catalogue
