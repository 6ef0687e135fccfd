/*
 * Builds the full list of asset names from the surah catalogue and the packaged gift runs, so a
 * change to either table reaches the list by itself. The two name functions filter or strip that
 * same list, which keeps their order equal to its order. Nothing is cached: each call builds the
 * list anew.
 */
#include "catalogue/asset_inventory.h"

#include "catalogue/asset_names.h"
#include "catalogue/gift_table.h"
#include "catalogue/surah_catalogue.h"

namespace lumisa::catalogue {

std::vector<AssetEntry> all_assets() {
  std::vector<AssetEntry> assets;
  // The package holds every verse of every surah once, whatever lists name it.
  for (const SurahEntry& surah : SurahCatalogue::surahs())
    for (int verse = 1; verse <= surah.verse_count; ++verse)
      assets.push_back({AssetKind::kVersePicture, verse_picture_name(surah.number, verse)});
  for (const SurahEntry& surah : SurahCatalogue::surahs())
    for (int verse = 1; verse <= surah.verse_count; ++verse)
      assets.push_back({AssetKind::kRecitation, recitation_name(surah.number, verse)});
  for (const SurahEntry& surah : SurahCatalogue::surahs())
    for (int part = 1; part <= surah.part_count; ++part)
      assets.push_back({AssetKind::kTafsirTrack, tafsir_track_name(surah.number, part)});
  // Walks the packaged runs, not the surahs' pools, because pools reuse drawings: surah 95 draws
  // only on gifts of surah 80, so no G095 name is listed.
  for (const GiftId& id : all_gift_ids())
    assets.push_back({AssetKind::kGift, gift_name(id.surah, id.number)});
  assets.push_back({AssetKind::kStars, std::string(kStarsAsset)});
  assets.push_back({AssetKind::kCelebration, std::string(kCelebrationAsset)});
  assets.push_back({AssetKind::kSeekBarTrack, std::string(kSeekBarTrackAsset)});
  assets.push_back({AssetKind::kSeekBarKnob, std::string(kSeekBarKnobAsset)});
  for (std::string_view effect : kEffects)
    assets.push_back({AssetKind::kEffect, std::string(effect)});
  return assets;
}

std::vector<std::string> all_asset_names() {
  std::vector<std::string> names;
  // Moving the names out is harmless, as the list is a temporary that the loop keeps alive and
  // then drops.
  for (AssetEntry& asset : all_assets()) names.push_back(std::move(asset.name));
  return names;
}

std::vector<std::string> asset_names_of(AssetKind kind) {
  std::vector<std::string> names;
  for (AssetEntry& asset : all_assets())
    if (asset.kind == kind) names.push_back(std::move(asset.name));
  return names;
}

}  // namespace lumisa::catalogue
