// Names of the packaged assets. Every piece of code that makes an asset by name goes through
// these helpers, so the zero-padding lives in one place.
#pragma once

#include <string>
#include <string_view>

namespace lumisa::catalogue {

inline constexpr std::string_view kStarsAsset = "GroupStars";
inline constexpr std::string_view kCelebrationAsset = "Celebration";
// What the verse card shows of a finished part once its celebration has played, and the marks of
// the verses heard (a pale ring, then a star).
inline constexpr std::string_view kPartDoneAsset = "PartDone";
inline constexpr std::string_view kVerseMarkAsset = "verse_mark_dim";
inline constexpr std::string_view kVerseMarkLitAsset = "verse_mark_lit";
// The opening verse's gift frames the verse card (804 wide); in a gift's slot it shows a
// gift-sized bunch of bubbles in place of its garlands.
inline constexpr std::string_view kVerseFrameGift = "G001001";
inline constexpr std::string_view kVerseFrameGarlands = "garlands";
inline constexpr std::string_view kVerseFrameBubbles = "bubbles";
inline constexpr std::string_view kSeekBarTrackAsset = "Track_mc";
inline constexpr std::string_view kSeekBarKnobAsset = "Fader_btn";
// The track's state 1 is bare, its later states fill the groove in even steps (the part already
// played); the knob's state 2 is the knob held.
inline constexpr int kSeekBarKnobHeldState = 2;

// Interface sounds: a touch on a control, a gift appearing, the stars of a finished part, a page
// turned, the cheer once a finished part's celebration has played.
inline constexpr std::string_view kTouchEffect = "fx_touch";
inline constexpr std::string_view kGiftEffect = "fx_gift";
inline constexpr std::string_view kStarsEffect = "fx_stars";
inline constexpr std::string_view kPageEffect = "fx_page";
inline constexpr std::string_view kCheerEffect = "fx_cheer";
inline constexpr std::string_view kEffects[] = {kTouchEffect, kGiftEffect, kStarsEffect,
                                                kPageEffect, kCheerEffect};

// "P078006": P + surah (3 digits) + verse (3 digits).
std::string verse_picture_name(int surah, int verse);
// "_078006": _ + surah (3 digits) + verse (3 digits).
std::string recitation_name(int surah, int verse);
// "T_078_02": T_ + surah (3 digits) + _ + part (2 digits).
std::string tafsir_track_name(int surah, int part);
// "G078003": G + surah the gift was drawn for (3 digits) + running number (3 digits).
std::string gift_name(int surah, int number);

}  // namespace lumisa::catalogue
