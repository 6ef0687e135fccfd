#pragma once

// The letterbox is shared with the web backend (platform/letterbox.h).

#include "platform/letterbox.h"

namespace lumisa::platform::sdl {
using platform::Letterbox;
}  // namespace lumisa::platform::sdl
