#include "index/strip.h"

#include <cmath>
#include <limits>

namespace lumisa::index {

namespace {
using platform::EventType;
using platform::PointerEvent;

constexpr const char* kMov = "mov";
constexpr double kDragRight = kDragLeft + kDragWidth;
}  // namespace

std::optional<double> usable_position(std::optional<double> stored) {
  if (!stored) return std::nullopt;
  const double v = *stored;
  // A hand-edited or damaged file could hold anything; a strip placed far off would leave the
  // child with no button in view, so only the places the strip can reach are taken.
  if (!std::isfinite(v) || v == 0 || v < kDefaultStripX || v > kDragRight) return std::nullopt;
  return v;
}

int32_t truncate_coordinate(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (v <= lo) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

int32_t gesture_length(int64_t dx, int64_t dy) {
  // In doubles: the squares of such differences overflow 64 bits, and every sum that matters to
  // the tap test is small enough to be exact.
  const double x = dx, y = dy;
  const double length = std::sqrt(x * x + y * y);
  if (length >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(length);
}

void IndexStrip::setup(platform::Node& bl) {
  bl_ = bl.weak_from_this();
  state::AppState& s = c_.state;
  s.count = 0;
  s.MySoBL_Quran = &c_.services.stores.open(kStoreName);
  std::optional<double> position = usable_position(s.MySoBL_Quran->get(kStoreKey));
  if (!position) {
    s.MySoBL_Quran->set(kStoreKey, kDefaultStripX);
    position = kDefaultStripX;
  }
  bl.set_x(*position);
  // Within a run the last release wins over the store, which may not have been writable.
  if (!std::isnan(s.BL_QuranX) && s.BL_QuranX != 0) bl.set_x(s.BL_QuranX);
  bl.on(EventType::Release, "remov", [this](const PointerEvent& e) { remov(e); });
  bl.on(EventType::Press, "func", [this](const PointerEvent& e) { func(e); });
}

void IndexStrip::func(const PointerEvent& event) {
  c_.state.velocitX = truncate_coordinate(event.stage_point.x);
  c_.state.velocitY = truncate_coordinate(event.stage_point.y);
  if (auto bl = strip()) bl->on(EventType::Move, kMov, [this](const PointerEvent& e) { mov(e); });
}

void IndexStrip::mov(const PointerEvent& /*event*/) {
  state::AppState& s = c_.state;
  // An open sub-menu keeps the strip still; such moves do not count toward a drag either.
  if (s.Part_Show) return;
  ++s.count;
  if (s.count < kMovesToDrag) return;
  s.count = 0;
  auto bl = strip();
  if (!bl) return;
  c_.services.stage.start_drag(bl, platform::Rect{kDragLeft, bl->y(), kDragWidth, 0});
  bl->off(EventType::Move, kMov);
}

void IndexStrip::remov(const PointerEvent& event) {
  auto bl = strip();
  if (!bl) return;
  state::AppState& s = c_.state;
  bl->off(EventType::Move, kMov);
  s.NvelocitX = truncate_coordinate(event.stage_point.x);
  s.NvelocitY = truncate_coordinate(event.stage_point.y);
  // In 64 bits: two clamped coordinates can lie 2^32 apart.
  s.distanc = gesture_length(int64_t{s.NvelocitX} - s.velocitX, int64_t{s.NvelocitY} - s.velocitY);
  s.BL_QuranX = bl->x();
  if (c_.services.stage.dragged() == bl.get()) c_.services.stage.stop_drag();
  // A store that cannot be written (it says so itself, once) still leaves BL_QuranX to bring the
  // strip back in this run.
  if (s.MySoBL_Quran) {
    s.MySoBL_Quran->set(kStoreKey, bl->x());
    s.MySoBL_Quran->flush();
  }
}

void IndexStrip::snap_to(double x) {
  if (auto bl = strip()) bl->set_x(x);
}

void IndexStrip::hold_still(double snap) {
  auto bl = strip();
  if (!bl || c_.services.stage.dragged() != bl.get()) return;
  c_.services.stage.stop_drag();
  bl->off(EventType::Move, kMov);
  bl->set_x(snap);
}

}  // namespace lumisa::index
