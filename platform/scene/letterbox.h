#pragma once

// The 850 x 480 design fitted into a window of any size: uniform scale, centred, black bars on
// the two sides that do not fit. The same mapping serves drawing (design -> pixels) and input
// (pixels -> design), so a script's injected point lands where a person's finger would.

#include "platform/base/geometry.h"

namespace lumisa::platform {

struct Letterbox {
  double scale = 1;
  double offset_x = 0;  // left bar, pixels
  double offset_y = 0;  // top bar, pixels

  // A window (or render target) of `width` x `height` pixels; a degenerate size maps at scale 1.
  static Letterbox fit(double width, double height);

  Point to_window(Point design) const {
    return {design.x * scale + offset_x, design.y * scale + offset_y};
  }
  Point to_design(Point window) const {
    return {(window.x - offset_x) / scale, (window.y - offset_y) / scale};
  }
  // The design area in window pixels.
  Rect view() const { return {offset_x, offset_y, kDesignWidth * scale, kDesignHeight * scale}; }
};

}  // namespace lumisa::platform
