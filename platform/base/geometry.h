#pragma once

// Plain geometry in design units (850 x 480, origin top left, y down).

#include <cmath>

namespace lumisa::platform {

inline constexpr double kDesignWidth = 850.0;
inline constexpr double kDesignHeight = 480.0;

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
};

// 2x3 affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Transform translate_rotate_scale(double x, double y, double rotation_deg, double scale) {
    const double r = rotation_deg * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(r) * scale;
    const double sn = std::sin(r) * scale;
    return Transform{cs, sn, -sn, cs, x, y};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this * other: apply `other` first, then this.
  Transform operator*(const Transform& o) const {
    return Transform{a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                     b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // Returns false when the transform cannot be inverted (scale 0).
  bool invert(Transform& out) const {
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return false;
    out = Transform{
        d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    return true;
  }
};

}  // namespace lumisa::platform
