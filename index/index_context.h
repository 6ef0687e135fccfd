#pragma once

// What the index screen's pieces share: the app's context (services, state, screen flow).

#include "state/app_context.h"

namespace lumisa::index {

using IndexContext = state::AppContext;

}  // namespace lumisa::index
