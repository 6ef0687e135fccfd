#pragma once

// The one place that says which root the app runs and what it needs of the pack: swap the root
// here and nowhere else.

#include <string>

#include "platform/runtime.h"

namespace lumisa::app {

platform::AppFactory make_app_factory();

// Whether the pack has what the root needs; false with `error` naming what is missing.
bool check_pack(const platform::AssetPack& pack, std::string& error);

}  // namespace lumisa::app
