#pragma once

// The index strip BL: dragging it sideways, measuring each gesture for the buttons' tap test, and
// keeping its position (in memory for the run, in the local store across runs).
//
// Ordering rule: on a gesture that ends on a surah button the release reaches the strip
// (on_strip_release) before the click reaches the button, so `gesture_distance` always measures the
// gesture that made the click. That comes from bubbling: the button is inside the strip, and the
// stage sends the click only after the release has bubbled to the root.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/scene/node.h"
#include "state/app_context.h"

namespace lumisa::index {

inline constexpr std::string_view kStoreName = "repe3_";
inline constexpr std::string_view kStoreKey = "BL_Quran";

// Where the strip stands when nothing usable was kept. It lies 15 px left of the drag range: only
// this default and the snap positions ever put the strip there.
inline constexpr double kDefaultStripX = -90;
inline constexpr double kDragLeft = -75;
inline constexpr double kDragWidth = 990;  // so the right end is 915
// Moves counted before a press turns into a drag.
inline constexpr int32_t kMovesToDrag = 4;
// A gesture shorter than this (press point to release point) is a tap.
inline constexpr int32_t kTapDistance = 5;

// The stored position when the strip can stand there; none for a missing entry, 0 (the old
// "missing" of the store), anything not finite or off the range the strip can reach.
std::optional<double> usable_position(std::optional<double> stored);

// A pointer coordinate as the gesture fields keep it: truncated toward zero, clamped to 32 bits.
int32_t truncate_coordinate(double v);

// The straight-line length of a gesture, truncated: under 5 exactly when dx^2 + dy^2 < 25.
int32_t gesture_length(int64_t dx, int64_t dy);

class IndexStrip {
 public:
  explicit IndexStrip(state::AppContext& context) : c_(context) {}

  // The strip portion of the index set-up; runs after the buttons are wired.
  void setup(platform::Node& bl);

  // Press on the strip (a press on a button inside it reaches it too).
  void on_strip_press(const platform::PointerEvent& event);
  // Pointer move over the strip, listened to from a press until the drag starts or the release.
  void on_strip_move(const platform::PointerEvent& event);
  // Release over the strip.
  void on_strip_release(const platform::PointerEvent& event);

  // The tap test of the last gesture over the strip.
  bool last_gesture_was_tap() const { return c_.state.gesture_distance < kTapDistance; }
  // Puts the strip at a snap position (not stored: the next release stores it).
  void snap_to(double x);
  // A sub-menu has opened: a drag still running (begun during the opening) ends, and the strip
  // goes back to the sub-menu's snap position, so its part buttons stay in view.
  void hold_still(double snap);

 private:
  std::shared_ptr<platform::Node> strip() const { return bl_.lock(); }

  state::AppContext& c_;
  std::weak_ptr<platform::Node> bl_;
};

}  // namespace lumisa::index
