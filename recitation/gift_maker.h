#pragma once

// Reward gifts: which gift a verse gets, whether it is shown, where it stands, how it is turned and
// scaled. One operation over each surah's constant gift table.

#include "recitation/surah_context.h"

namespace lumisa::recitation {

class GiftMaker {
 public:
  explicit GiftMaker(SurahContext& context) : c_(context) {}

  // Makes the gift of verse index `v` of the current part, then writes "SURAH V" to the debug log.
  void getGift(int surah, int v);

 private:
  void makeGift(int surah, int v);

  SurahContext& c_;
};

}  // namespace lumisa::recitation
