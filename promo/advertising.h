#pragma once

// The app's side of the advertising extension: showing and hiding the banner. Calls into the
// extension are guarded: a failure writes a fixed text to the debug log and the app goes on.

#include "platform/ads.h"
#include "platform/debug_log.h"
#include "shell/app_state.h"

namespace lumisa::promo {

inline constexpr const char* kNoAdPresent = " no ad present to change visibility of!";

class Advertising {
 public:
  Advertising(platform::AdvertisingExtension& ads, platform::DebugLog& log, shell::AppState& state)
      : ads_(ads), log_(log), state_(state) {}

  // Show and hide the banner (`_adView`); without one, only the debug line is written.
  void AdMob_setVisibility_T();
  void AdMob_setVisibility_F();

 private:
  void set_visibility(bool visible);

  platform::AdvertisingExtension& ads_;
  platform::DebugLog& log_;
  shell::AppState& state_;
};

}  // namespace lumisa::promo
