#include "index/strip.h"

#include <cmath>
#include <limits>

namespace lumisa::index {

namespace {
using platform::EventType;
using platform::PointerEvent;

constexpr const char* kStripMoveKey = "mov";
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
  s.strip_store = &c_.services.stores.open(kStoreName);
  std::optional<double> position = usable_position(s.strip_store->get(kStoreKey));
  if (!position) {
    s.strip_store->set(kStoreKey, kDefaultStripX);
    position = kDefaultStripX;
  }
  bl.set_x(*position);
  // Within a run the last release wins over the store, which may not have been writable.
  if (!std::isnan(s.strip_x) && s.strip_x != 0) bl.set_x(s.strip_x);
  bl.on(EventType::Release, "remov", [this](const PointerEvent& e) { on_strip_release(e); });
  bl.on(EventType::Press, "func", [this](const PointerEvent& e) { on_strip_press(e); });
}

void IndexStrip::on_strip_press(const PointerEvent& event) {
  c_.state.press_x = truncate_coordinate(event.stage_point.x);
  c_.state.press_y = truncate_coordinate(event.stage_point.y);
  if (auto bl = strip())
    bl->on(EventType::Move, kStripMoveKey, [this](const PointerEvent& e) { on_strip_move(e); });
}

void IndexStrip::on_strip_move(const PointerEvent& /*event*/) {
  state::AppState& s = c_.state;
  // An open sub-menu keeps the strip still; such moves do not count toward a drag either.
  if (s.part_menu_open) return;
  ++s.count;
  if (s.count < kMovesToDrag) return;
  s.count = 0;
  auto bl = strip();
  if (!bl) return;
  c_.services.stage.start_drag(bl, platform::Rect{kDragLeft, bl->y(), kDragWidth, 0});
  bl->off(EventType::Move, kStripMoveKey);
}

void IndexStrip::on_strip_release(const PointerEvent& event) {
  auto bl = strip();
  if (!bl) return;
  state::AppState& s = c_.state;
  bl->off(EventType::Move, kStripMoveKey);
  s.release_x = truncate_coordinate(event.stage_point.x);
  s.release_y = truncate_coordinate(event.stage_point.y);
  // In 64 bits: two clamped coordinates can lie 2^32 apart.
  s.gesture_distance =
      gesture_length(int64_t{s.release_x} - s.press_x, int64_t{s.release_y} - s.press_y);
  s.strip_x = bl->x();
  if (c_.services.stage.dragged() == bl.get()) c_.services.stage.stop_drag();
  // A store that cannot be written (it says so itself, once) still leaves strip_x to bring the
  // strip back in this run.
  if (s.strip_store) {
    s.strip_store->set(kStoreKey, bl->x());
    s.strip_store->flush();
  }
}

void IndexStrip::snap_to(double x) {
  if (auto bl = strip()) bl->set_x(x);
}

void IndexStrip::hold_still(double snap) {
  auto bl = strip();
  if (!bl || c_.services.stage.dragged() != bl.get()) return;
  c_.services.stage.stop_drag();
  bl->off(EventType::Move, kStripMoveKey);
  bl->set_x(snap);
}

}  // namespace lumisa::index
