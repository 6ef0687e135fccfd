#pragma once

// What the surah screen's pieces share: the app's context (services, state, the traced screen
// objects, the screen flow and the banner).

#include "state/app_context.h"

namespace lumisa::recitation {

using SurahContext = state::AppContext;

}  // namespace lumisa::recitation
