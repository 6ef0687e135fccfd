#include "promo/advertising.h"

namespace lumisa::promo {

void Advertising::AdMob_setVisibility_T() {
  set_visibility(true);
}

void Advertising::AdMob_setVisibility_F() {
  set_visibility(false);
}

void Advertising::set_visibility(bool visible) {
  if (!state_._adView) {
    log_.write(kNoAdPresent);
    return;
  }
  try {
    if (visible)
      state_._adView->show();
    else
      state_._adView->hide();
  } catch (const platform::AdError&) {
    log_.write(kNoAdPresent);
  }
}

}  // namespace lumisa::promo
