#pragma once

// The one place that says which root the app runs: swap the root here and nowhere else. What it
// needs of the pack is checked when the pack is built (tools/pack_linter).

#include <string>

#include "platform/services/runtime.h"

namespace lumisa::app {

platform::AppFactory make_app_factory();

}  // namespace lumisa::app
