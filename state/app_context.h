#pragma once

// What the screens above the shared record are handed: the services they may use, the app's state,
// the traced objects that code puts on screen, the moves between screens, the banner, the links
// that leave the app, the parts the child has finished, the family's choices and the interface
// sounds.

#include "platform/services/services.h"
#include "state/adverts.h"
#include "state/app_state.h"
#include "state/interface_sounds.h"
#include "state/outbound_links.h"
#include "state/preferences.h"
#include "state/progress.h"
#include "state/screen_flow.h"
#include "state/screen_objects.h"

namespace lumisa::state {

struct AppContext {
  platform::Services& services;
  AppState& state;
  ScreenObjects& objects;
  ScreenFlow& flow;
  Adverts& adverts;
  OutboundLinks& links;
  Progress& progress;
  Preferences& preferences;
  InterfaceSounds& effects;
};

}  // namespace lumisa::state
