#pragma once

// The stage: the root of the display tree, the one shown screen, pointer dispatch, the one drag,
// the display tick and the set-up queue.
//
// Every piece of app code runs inside `deliver`: the event's handlers run to the end, then the
// queue of pending set-ups drains, then objects let go of during the event are released. Screens
// replaced during an event are kept alive until then, so no node is freed while its event bubbles.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/clip.h"
#include "platform/scene/node.h"

namespace lumisa::platform {

class Stage {
 public:
  Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  Node& root() { return *root_; }
  const Node& root() const { return *root_; }
  SetupQueue& setups() { return setups_; }

  // The shown screen (nullptr before the first). Showing another screen switches at once; the old
  // one is released after the current event; showing the shown one does nothing.
  Node* screen() const { return screen_.get(); }
  std::shared_ptr<Node> screen_shared() const { return screen_; }
  void show_screen(std::shared_ptr<Node> screen);
  // Drawn above the screen (advert banners and the like); never replaced.
  Node& overlay() { return *overlay_; }

  // Runs app code as one event (see the file comment). Re-entrant: a nested call only runs `fn`.
  void deliver(const std::function<void()>& fn);
  bool delivering() const { return depth_ > 0; }
  // Keeps `object` (a node, or whatever owns handlers on nodes) alive until the current event has
  // been fully handled.
  void release_later(std::shared_ptr<const void> object);

  // Pointer input in design units, each delivered as one event. Press, move and release go to the
  // topmost object under the pointer (the root when there is none) and bubble to the root. A
  // release also sends a click to the pressed object when the release lands on it, after the
  // release has bubbled, if that object is still on the stage. The button nearest the pressed
  // object is held (drawn down) until the release.
  void pointer_press(Point p);
  void pointer_move(Point p);
  void pointer_release(Point p);
  Point pointer() const { return pointer_; }
  // The topmost visible, touchable object whose artwork contains `p` (nullptr for none).
  Node* hit_test(Point p) const;

  // Dragging: the node follows the pointer keeping its offset at the start, its position clamped
  // to `bounds` in its parent's coordinates (a height of 0 fixes y, a width of 0 fixes x). A new
  // drag replaces the old one. The bounds apply from the first follow: a drag started outside
  // them jumps inside at the first move. The node follows on pointer moves, before the move is
  // dispatched. Without bounds the node follows freely.
  void start_drag(std::shared_ptr<Node> node, Rect bounds);
  void start_drag(std::shared_ptr<Node> node);
  void stop_drag();
  Node* dragged() const { return drag_ ? drag_->node.get() : nullptr; }

  // One display tick (1/30 s): playing clips on the stage advance one state, then the root's Tick
  // handlers run.
  void tick();
  uint64_t tick_count() const { return ticks_; }
  // Whether a tick would run anything: a Tick handler on the root, or a playing clip on the stage.
  // Without either a tick only counts, so a loop may sleep through ticks and count them later
  // (skip_idle_ticks).
  bool has_tick_work() const;
  // Counts `n` ticks that ran nothing; only while has_tick_work() is false.
  void skip_idle_ticks(uint64_t n);

  // Changes whenever what the stage shows would look different (an object added, removed, moved,
  // turned, scaled, faded, shown or hidden, its artwork or text changed, a button held): a
  // backend draws only when it differs from the one it drew last (platform/scene/frame_gate.h).
  uint64_t generation() const { return root_->generation(); }

 private:
  struct Drag {
    std::shared_ptr<Node> node;
    std::optional<Rect> bounds;
    Point offset;  // node position minus pointer, in the parent's coordinates
  };
  void dispatch(EventType type, Node* target, Point p);
  void begin_drag(std::shared_ptr<Node> node, std::optional<Rect> bounds);
  void follow_drag();

  SetupQueue setups_;
  std::shared_ptr<Node> root_;
  std::shared_ptr<Node> screen_layer_;
  std::shared_ptr<Node> overlay_;
  std::shared_ptr<Node> screen_;
  std::vector<std::shared_ptr<const void>> graveyard_;
  std::weak_ptr<Node> pressed_;
  std::weak_ptr<Button> held_;
  std::optional<Drag> drag_;
  Point pointer_;
  int depth_ = 0;
  uint64_t ticks_ = 0;
};

}  // namespace lumisa::platform
