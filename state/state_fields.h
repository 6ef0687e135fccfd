#pragma once

// AppState fields by name, written as the trace writes values: integers as integers, reals with at
// most three decimals, NaN as "nan", booleans true/false, lists as [a,b], objects by their asset,
// gifts as ASSET@AlAeh, nothing as "none".

#include <optional>
#include <string>
#include <string_view>

#include "state/app_state.h"

namespace lumisa::state {

std::optional<std::string> format_field(const AppState& state, std::string_view name);

}  // namespace lumisa::state
