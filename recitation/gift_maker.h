#pragma once

// Reward gifts: which gift a verse gets, whether it is shown, where it stands, how it is turned and
// scaled. One operation over each surah's constant gift table.

#include "state/app_context.h"
#include "state/surah_choice.h"

namespace lumisa::recitation {

class GiftMaker {
 public:
  // `shown`: the surah screen's surah and part, which outlives this.
  GiftMaker(state::AppContext& context, const state::SurahChoice& shown)
      : c_(context), shown_(shown) {}

  // Makes the gift of verse index `v` of the part shown in `surah`, then writes "SURAH V" to the
  // debug log.
  void give_gift(int surah, int v);
  // Tafsir and book mode: verse_index at the part's start index, then the gift of every verse of
  // the part from there to the last entry of verse_sounds, in order.
  void lay_out_part();

 private:
  void make_gift(int surah, int v);

  state::AppContext& c_;
  const state::SurahChoice& shown_;
};

}  // namespace lumisa::recitation
