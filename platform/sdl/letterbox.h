#pragma once

// The letterbox is shared with the web backend (platform/scene/letterbox.h).

#include "platform/scene/letterbox.h"

namespace lumisa::platform::sdl {
using platform::Letterbox;
}  // namespace lumisa::platform::sdl
