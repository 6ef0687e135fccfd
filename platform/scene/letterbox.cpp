#include "platform/scene/letterbox.h"

#include <algorithm>

namespace lumisa::platform {

Letterbox Letterbox::fit(double width, double height) {
  if (!(width > 0) || !(height > 0)) return Letterbox{};
  Letterbox box;
  box.scale = std::min(width / kDesignWidth, height / kDesignHeight);
  box.offset_x = (width - kDesignWidth * box.scale) / 2;
  box.offset_y = (height - kDesignHeight * box.scale) / 2;
  return box;
}

}  // namespace lumisa::platform
