#pragma once

// Reward gifts: which gift a verse gets, whether it is shown, where it stands, how it is turned and
// scaled. One operation over each surah's constant gift table.

#include "state/app_context.h"

namespace lumisa::recitation {

class GiftMaker {
 public:
  explicit GiftMaker(state::AppContext& context) : c_(context) {}

  // Makes the gift of verse index `v` of the current part, then writes "SURAH V" to the debug log.
  void getGift(int surah, int v);
  // Tafsir and book mode: AlAeh at the part's start index, then the gift of every verse of the
  // part from there to the last entry of Array_S, in order.
  void lay_out_part();

 private:
  void makeGift(int surah, int v);

  state::AppContext& c_;
};

}  // namespace lumisa::recitation
