#pragma once

// The display tree. A node has a name, a parent, ordered children (later children are drawn in
// front, adding puts a child in front), position, rotation (degrees, clockwise), scale, visibility
// and the bounds of its own artwork. Handlers are keyed so that registering the same key twice for
// the same event is a no-op.
//
// Ownership: parents own children through shared_ptr; app code may hold further references to
// objects it takes on and off the screen. The parent pointer is plain and cleared on removal.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/geometry.h"

namespace lumisa::platform {

enum class NodeKind { Group, Picture, Clip, Button, Text, Marker };
std::string_view kind_name(
    NodeKind kind);  // "group", "picture", "clip", "button", "text", "marker"

enum class EventType { Press, Move, Release, Click, Tick };

class Node;

struct PointerEvent {
  EventType type = EventType::Press;
  Point stage_point;        // where the pointer is, in design units
  Node* target = nullptr;   // the topmost object under the pointer (or the ticking root)
  Node* current = nullptr;  // the object whose handler runs now, while bubbling
};

using Handler = std::function<void(const PointerEvent&)>;

class Node : public std::enable_shared_from_this<Node> {
 public:
  explicit Node(NodeKind kind = NodeKind::Group, std::string name = {});
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  // The artwork drawn for this node itself (picture and button faces); empty for none.
  const std::string& asset() const { return asset_; }
  void set_asset(std::string asset);
  // What a renderer resolved for this artwork, in its own numbering (0: nothing yet), so that the
  // artwork is looked up by name once, not every frame. New artwork clears it.
  uint32_t render_handle() const { return render_handle_; }
  void set_render_handle(uint32_t handle) const { render_handle_ = handle; }
  // The artwork's rectangle in the node's own coordinates (its registration point is 0,0).
  const Rect& own_bounds() const { return own_bounds_; }
  void set_own_bounds(Rect r);

  double x() const { return x_; }
  double y() const { return y_; }
  void set_position(double x, double y);
  void set_x(double x) { update(x_, x); }
  void set_y(double y) { update(y_, y); }
  double rotation() const { return rotation_; }
  void set_rotation(double degrees) { update(rotation_, degrees); }
  double scale() const { return scale_; }
  void set_scale(double s) { update(scale_, s); }
  double alpha() const { return alpha_; }
  void set_alpha(double a) { update(alpha_, a); }
  bool visible() const { return visible_; }
  void set_visible(bool v);
  // Whether touches can land on this node and its children (markers and decorations say no).
  bool touchable() const { return touchable_; }
  void set_touchable(bool t) { touchable_ = t; }

  // Tree.
  Node* parent() const { return parent_; }
  const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
  // Puts `child` in front of its new siblings (taking it from its old parent first).
  void add_child(std::shared_ptr<Node> child);
  void add_child_at(std::shared_ptr<Node> child, size_t index);
  bool remove_child(const Node* child);
  void remove_from_parent();
  // -1 when `child` is not a child of this node.
  int index_of(const Node* child) const;
  // Exchanges the drawing-order places of two children; false when either is not a child.
  bool swap_children(const Node* a, const Node* b);
  // The topmost ancestor (this node itself when it has no parent).
  Node* root();
  const Node* root() const;
  // Marks the stage root; a node is on stage when its root is marked.
  void mark_stage_root() { stage_root_ = true; }
  bool on_stage() const;
  // Visible and every ancestor visible.
  bool visible_on_stage() const;
  // Bumped on the stage root whenever something that draws changes on the stage under it (see
  // looks_changed()); 0 on any other node.
  uint64_t generation() const { return generation_; }

  // Finds a descendant by name, breadth first; a '/'-separated path walks one name per step
  // (each step itself breadth first). Returns nullptr where there is no such control.
  Node* find(std::string_view name_or_path) const;
  std::shared_ptr<Node> find_shared(std::string_view name_or_path) const;

  Transform local_transform() const;
  Transform world_transform() const;
  // The rectangle covering this node's artwork and its visible descendants', in stage units;
  // empty when nothing is drawn.
  Rect stage_bounds() const;

  // Handlers. `on` returns false (and changes nothing) when the key is already registered.
  bool on(EventType type, std::string key, Handler handler);
  bool off(EventType type, std::string_view key);
  bool has_handler(EventType type, std::string_view key) const;
  bool has_handlers(EventType type) const;
  std::vector<std::string> handler_keys(EventType type) const;
  // A copy of the current handlers of one event, in registration order; dispatch runs from such a
  // snapshot so that registrations made during a dispatch take effect after it.
  std::vector<Handler> snapshot_handlers(EventType type) const;

 protected:
  virtual void on_attached() {}
  // What this node draws changed: the stage it is shown on (if any) must be drawn again. Nothing
  // is marked off the stage or under a hidden node, where no change can be seen.
  void looks_changed();
  template <typename T>
  void update(T& field, const T& value) {
    if (field == value) return;
    field = value;
    looks_changed();
  }

 private:
  struct HandlerEntry {
    EventType type;
    std::string key;
    Handler handler;
  };

  NodeKind kind_;
  std::string name_;
  std::string asset_;
  Rect own_bounds_;
  double x_ = 0, y_ = 0, rotation_ = 0, scale_ = 1, alpha_ = 1;
  bool visible_ = true;
  bool touchable_ = true;
  bool stage_root_ = false;
  uint64_t generation_ = 0;
  mutable uint32_t render_handle_ = 0;
  Node* parent_ = nullptr;
  std::vector<std::shared_ptr<Node>> children_;
  std::vector<HandlerEntry> handlers_;
};

using NodePtr = std::shared_ptr<Node>;

// A still picture from the pack (or a downloaded image registered under a name).
class Picture : public Node {
 public:
  explicit Picture(std::string name = {}) : Node(NodeKind::Picture, std::move(name)) {}
};

// A button: its face is the asset; `down_asset` is drawn while it is held.
class Button : public Node {
 public:
  explicit Button(std::string name = {}) : Node(NodeKind::Button, std::move(name)) {}
  const std::string& down_asset() const { return down_asset_; }
  void set_down_asset(std::string a) { update(down_asset_, a); }
  bool held() const { return held_; }
  void set_held(bool h) { update(held_, h); }

 private:
  std::string down_asset_;
  bool held_ = false;
};

// An invisible named point (gift slots, anchors).
class Marker : public Node {
 public:
  explicit Marker(std::string name = {}) : Node(NodeKind::Marker, std::move(name)) {
    set_touchable(false);
  }
};

}  // namespace lumisa::platform
