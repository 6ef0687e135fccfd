#pragma once

// What the surah screen's pieces share: the services, the app's state, the traced screen objects,
// the screen flow and the banner.

#include "platform/services.h"
#include "promo/advertising.h"
#include "shell/app_state.h"
#include "shell/screen_flow.h"
#include "shell/screen_objects.h"

namespace lumisa::recitation {

struct SurahContext {
  platform::Services& services;
  shell::AppState& state;
  shell::ScreenObjects& objects;
  shell::ScreenFlow& flow;
  promo::Advertising& ads;
};

}  // namespace lumisa::recitation
