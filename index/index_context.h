#pragma once

// What the index screen's pieces share: the services, the app's state and the screen flow.

#include "platform/services.h"
#include "shell/app_state.h"
#include "shell/screen_flow.h"

namespace lumisa::index {

struct IndexContext {
  platform::Services& services;
  shell::AppState& state;
  shell::ScreenFlow& flow;
};

}  // namespace lumisa::index
