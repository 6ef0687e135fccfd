#include "platform/scene/node.h"

#include <algorithm>
#include <deque>

namespace lumisa::platform {

std::string_view kind_name(NodeKind kind) {
  switch (kind) {
    case NodeKind::Group:
      return "group";
    case NodeKind::Picture:
      return "picture";
    case NodeKind::Clip:
      return "clip";
    case NodeKind::Button:
      return "button";
    case NodeKind::Text:
      return "text";
    case NodeKind::Marker:
      return "marker";
  }
  return "group";
}

Node::Node(NodeKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

Node::~Node() {
  // App code may still hold some of our children; they must not point at a dead parent.
  for (const auto& child : children_) child->parent_ = nullptr;
}

void Node::add_child(std::shared_ptr<Node> child) {
  add_child_at(std::move(child), children_.size() + 1);  // clamped to the front below
}

void Node::add_child_at(std::shared_ptr<Node> child, size_t index) {
  if (!child || child.get() == this) return;
  // Refuse to make a cycle: `child` may not be one of our ancestors.
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == child.get()) return;
  if (child->parent_) child->parent_->remove_child(child.get());
  index = std::min(index, children_.size());
  child->parent_ = this;
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
  child->looks_changed();
  child->on_attached();
}

bool Node::remove_child(const Node* child) {
  const int i = index_of(child);
  if (i < 0) return false;
  // Keep the child alive until its parent pointer is cleared and it has left the list.
  std::shared_ptr<Node> keep = std::move(children_[static_cast<size_t>(i)]);
  children_.erase(children_.begin() + i);
  keep->parent_ = nullptr;
  if (keep->visible_) looks_changed();
  return true;
}

void Node::remove_from_parent() {
  if (parent_) parent_->remove_child(this);
}

int Node::index_of(const Node* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

bool Node::swap_children(const Node* a, const Node* b) {
  const int ia = index_of(a);
  const int ib = index_of(b);
  if (ia < 0 || ib < 0) return false;
  std::swap(children_[static_cast<size_t>(ia)], children_[static_cast<size_t>(ib)]);
  if (ia != ib) looks_changed();
  return true;
}

Node* Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

const Node* Node::root() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

void Node::set_asset(std::string asset) {
  if (asset == asset_) return;
  asset_ = std::move(asset);
  render_handle_ = 0;
  looks_changed();
}

void Node::set_position(double x, double y) {
  if (x == x_ && y == y_) return;
  x_ = x, y_ = y;
  looks_changed();
}

void Node::set_own_bounds(Rect r) {
  if (r.x == own_bounds_.x && r.y == own_bounds_.y && r.w == own_bounds_.w && r.h == own_bounds_.h)
    return;
  own_bounds_ = r;
  looks_changed();
}

void Node::set_visible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // Hiding is seen through the parent: this node is hidden now, so start the walk above it.
  if (parent_) parent_->looks_changed();
}

void Node::looks_changed() {
  for (Node* n = this; n; n = n->parent_) {
    if (!n->visible_) return;
    if (!n->parent_ && n->stage_root_) ++n->generation_;
  }
}

bool Node::on_stage() const {
  return root()->stage_root_;
}

bool Node::visible_on_stage() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

namespace {

// One step of a path: the first descendant of `from` named `name`, breadth first.
Node* find_one(const Node& from, std::string_view name) {
  std::deque<const Node*> queue{&from};
  while (!queue.empty()) {
    const Node* n = queue.front();
    queue.pop_front();
    for (const auto& child : n->children()) {
      if (child->name() == name) return child.get();
      queue.push_back(child.get());
    }
  }
  return nullptr;
}

}  // namespace

Node* Node::find(std::string_view name_or_path) const {
  if (name_or_path.empty()) return nullptr;
  const Node* at = this;
  while (true) {
    const size_t slash = name_or_path.find('/');
    const std::string_view step = name_or_path.substr(0, slash);
    if (step.empty()) return nullptr;
    Node* found = find_one(*at, step);
    if (!found || slash == std::string_view::npos) return found;
    at = found;
    name_or_path.remove_prefix(slash + 1);
  }
}

std::shared_ptr<Node> Node::find_shared(std::string_view name_or_path) const {
  Node* n = find(name_or_path);
  return n ? n->shared_from_this() : nullptr;
}

Transform Node::local_transform() const {
  return Transform::translate_rotate_scale(x_, y_, rotation_, scale_);
}

Transform Node::world_transform() const {
  Transform t = local_transform();
  for (const Node* n = parent_; n; n = n->parent_) t = n->local_transform() * t;
  return t;
}

namespace {

struct Extent {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void add(Point p) {
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
      return;
    }
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};

void add_drawn(const Node& node, const Transform& parent, Extent& extent) {
  if (!node.visible()) return;
  const Transform world = parent * node.local_transform();
  const Rect& r = node.own_bounds();
  if (!r.empty() && node.kind() != NodeKind::Marker) {
    extent.add(world.apply({r.x, r.y}));
    extent.add(world.apply({r.x + r.w, r.y}));
    extent.add(world.apply({r.x, r.y + r.h}));
    extent.add(world.apply({r.x + r.w, r.y + r.h}));
  }
  for (const auto& child : node.children()) add_drawn(*child, world, extent);
}

}  // namespace

Rect Node::stage_bounds() const {
  Extent extent;
  const Transform parent = parent_ ? parent_->world_transform() : Transform{};
  add_drawn(*this, parent, extent);
  if (!extent.any) return Rect{};
  return Rect{extent.x0, extent.y0, extent.x1 - extent.x0, extent.y1 - extent.y0};
}

bool Node::on(EventType type, std::string key, Handler handler) {
  if (has_handler(type, key)) return false;
  handlers_.push_back(HandlerEntry{type, std::move(key), std::move(handler)});
  return true;
}

bool Node::off(EventType type, std::string_view key) {
  const auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](const HandlerEntry& e) {
    return e.type == type && e.key == key;
  });
  if (it == handlers_.end()) return false;
  handlers_.erase(it);
  return true;
}

bool Node::has_handler(EventType type, std::string_view key) const {
  return std::any_of(handlers_.begin(), handlers_.end(),
                     [&](const HandlerEntry& e) { return e.type == type && e.key == key; });
}

bool Node::has_handlers(EventType type) const {
  return std::any_of(handlers_.begin(), handlers_.end(),
                     [&](const HandlerEntry& e) { return e.type == type; });
}

std::vector<std::string> Node::handler_keys(EventType type) const {
  std::vector<std::string> keys;
  for (const auto& e : handlers_)
    if (e.type == type) keys.push_back(e.key);
  return keys;
}

std::vector<Handler> Node::snapshot_handlers(EventType type) const {
  std::vector<Handler> out;
  for (const auto& e : handlers_)
    if (e.type == type) out.push_back(e.handler);
  return out;
}

}  // namespace lumisa::platform
