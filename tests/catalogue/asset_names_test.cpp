/*
 * Pins the asset names built from surah and verse, track or gift numbers, along with the fixed
 * names of the stars and the seek bar.
 */
#include "catalogue/asset_names.h"

#include <gtest/gtest.h>

#include <string>

namespace lumisa::catalogue {
namespace {

// `made` owns its text because the name functions' results are stored here before the loop
// compares them.
struct NameCase {
  std::string made;
  const char* expected;
};

TEST(AssetNames, FollowTheZeroPaddedScheme) {
  const NameCase cases[] = {
      {verse_picture_name(78, 6), "P078006"},
      {verse_picture_name(1, 1), "P001001"},
      {verse_picture_name(100, 11), "P100011"},
      {recitation_name(78, 6), "_078006"},
      {recitation_name(114, 6), "_114006"},
      {tafsir_track_name(78, 2), "T_078_02"},
      {tafsir_track_name(1, 1), "T_001_01"},
      {gift_name(78, 3), "G078003"},
      {gift_name(1, 2), "G001002"},
      {gift_name(114, 5), "G114005"},
      // A number wider than its field is written in full, never cut to another asset's name.
      {tafsir_track_name(78, 100), "T_078_100"},
      {std::string(kStarsAsset), "GroupStars"},
      {std::string(kSeekBarTrackAsset), "Track_mc"},
      {std::string(kSeekBarKnobAsset), "Fader_btn"},
  };
  // Both texts are printed on a mismatch, which is enough to find the row.
  for (const NameCase& c : cases) EXPECT_EQ(c.made, c.expected);
}

}  // namespace
}  // namespace lumisa::catalogue
