#include "platform/scene/stage.h"

#include <algorithm>

// Ordering rules kept here:
// - deliver: the event's code runs to the end, then pending set-ups drain, then the objects let go
//   of during the event are released (never while a handler of theirs may still be running).
// - dispatch: the bubble path and each of its handler lists are copied when the dispatch starts;
//   changes made by the handlers apply from the next dispatch.
// - release, then click: the click is dispatched after the release has bubbled to the root.
// - pointer move: the drag follows first, then the move is dispatched.
// - tick: the playing clips are collected first (pre-order), then advanced, then the root's Tick
//   handlers run.

namespace lumisa::platform {

namespace {

// The deepest, frontmost visible and touchable node under `p` in `node`'s subtree.
Node* hit_in(Node& node, const Transform& parent, Point p) {
  if (!node.visible() || !node.touchable()) return nullptr;
  const Transform world = parent * node.local_transform();
  const auto& children = node.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (Node* hit = hit_in(**it, world, p)) return hit;
  const Rect& r = node.own_bounds();
  if (r.empty()) return nullptr;
  Transform inverse;
  if (!world.invert(inverse)) return nullptr;
  return r.contains(inverse.apply(p)) ? &node : nullptr;
}

bool any_playing(const Node& node) {
  if (node.kind() == NodeKind::Clip) {
    const auto& clip = static_cast<const Clip&>(node);
    if (clip.started() && clip.playing()) return true;
  }
  return std::any_of(node.children().begin(), node.children().end(),
                     [](const auto& child) { return any_playing(*child); });
}

void collect_playing(Node& node, std::vector<std::shared_ptr<Clip>>& out) {
  if (node.kind() == NodeKind::Clip) {
    auto* clip = static_cast<Clip*>(&node);
    if (clip->started() && clip->playing())
      out.push_back(std::static_pointer_cast<Clip>(clip->shared_from_this()));
  }
  for (const auto& child : node.children()) collect_playing(*child, out);
}

Point to_parent(const Node& node, Point stage_point) {
  if (!node.parent()) return stage_point;
  Transform inverse;
  if (!node.parent()->world_transform().invert(inverse)) return Point{node.x(), node.y()};
  return inverse.apply(stage_point);
}

}  // namespace

Stage::Stage()
    : root_(std::make_shared<Node>(NodeKind::Group, "root")),
      screen_layer_(std::make_shared<Node>(NodeKind::Group, "screens")),
      overlay_(std::make_shared<Node>(NodeKind::Group, "overlay")) {
  root_->mark_stage_root();
  root_->add_child(screen_layer_);
  root_->add_child(overlay_);  // in front of every screen
}

void Stage::show_screen(std::shared_ptr<Node> screen) {
  if (screen == screen_) return;
  if (screen_) {
    screen_->remove_from_parent();
    release_later(std::move(screen_));
  }
  screen_ = std::move(screen);
  if (screen_) screen_layer_->add_child(screen_);
}

void Stage::deliver(const std::function<void()>& fn) {
  if (depth_ > 0) {
    fn();
    return;
  }
  struct Depth {
    int& depth;
    ~Depth() { --depth; }
  } guard{++depth_};
  fn();
  setups_.drain();
  // Releasing may run destructors that let go of more; keep going until nothing is left.
  while (!graveyard_.empty()) {
    std::vector<std::shared_ptr<const void>> dead;
    dead.swap(graveyard_);
    dead.clear();
  }
}

void Stage::release_later(std::shared_ptr<const void> object) {
  // Outside an event nothing can be bubbling through it: the caller's reference may go.
  if (depth_ > 0 && object) graveyard_.push_back(std::move(object));
}

Node* Stage::hit_test(Point p) const {
  return hit_in(*root_, Transform{}, p);
}

void Stage::dispatch(EventType type, Node* target, Point p) {
  if (!target) target = root_.get();
  // The path is fixed when the dispatch starts; strong references keep its nodes alive even if a
  // handler takes them off the stage and drops them.
  std::vector<std::shared_ptr<Node>> path;
  for (Node* n = target; n; n = n->parent()) {
    std::shared_ptr<Node> strong = n->weak_from_this().lock();
    if (!strong) break;  // not owned by a shared_ptr: cannot be on the stage
    path.push_back(std::move(strong));
  }
  std::vector<std::vector<Handler>> handlers;
  handlers.reserve(path.size());
  for (const auto& n : path) handlers.push_back(n->snapshot_handlers(type));

  PointerEvent event;
  event.type = type;
  event.stage_point = p;
  event.target = target;
  for (size_t i = 0; i < path.size(); ++i) {
    event.current = path[i].get();
    for (const Handler& h : handlers[i])
      if (h) h(event);
  }
}

void Stage::pointer_press(Point p) {
  deliver([&] {
    pointer_ = p;
    Node* target = hit_test(p);
    pressed_ = target ? target->weak_from_this() : std::weak_ptr<Node>{};
    if (auto held = held_.lock()) held->set_held(false);
    held_.reset();
    for (Node* n = target; n; n = n->parent()) {
      if (n->kind() == NodeKind::Button) {
        auto* button = static_cast<Button*>(n);
        button->set_held(true);
        held_ = std::static_pointer_cast<Button>(button->shared_from_this());
        break;
      }
    }
    dispatch(EventType::Press, target, p);
  });
}

void Stage::pointer_move(Point p) {
  deliver([&] {
    pointer_ = p;
    follow_drag();
    dispatch(EventType::Move, hit_test(p), p);
  });
}

void Stage::pointer_release(Point p) {
  deliver([&] {
    pointer_ = p;
    if (auto held = held_.lock()) held->set_held(false);
    held_.reset();
    const std::shared_ptr<Node> pressed = pressed_.lock();
    pressed_.reset();
    Node* target = hit_test(p);
    dispatch(EventType::Release, target, p);
    // The release handlers may have taken the pressed object off the stage: then no click.
    if (pressed && pressed.get() == target && pressed->on_stage())
      dispatch(EventType::Click, pressed.get(), p);
  });
}

void Stage::start_drag(std::shared_ptr<Node> node, Rect bounds) {
  // Accept a rectangle given with a negative size by turning it the right way round.
  if (bounds.w < 0) bounds.x += bounds.w, bounds.w = -bounds.w;
  if (bounds.h < 0) bounds.y += bounds.h, bounds.h = -bounds.h;
  begin_drag(std::move(node), bounds);
}

void Stage::start_drag(std::shared_ptr<Node> node) {
  begin_drag(std::move(node), std::nullopt);
}

void Stage::begin_drag(std::shared_ptr<Node> node, std::optional<Rect> bounds) {
  stop_drag();
  if (!node) return;
  const Point at = to_parent(*node, pointer_);
  const Point offset{node->x() - at.x, node->y() - at.y};
  drag_ = Drag{std::move(node), bounds, offset};
}

void Stage::stop_drag() {
  drag_.reset();
}

void Stage::follow_drag() {
  if (!drag_) return;
  Node& node = *drag_->node;
  const Point at = to_parent(node, pointer_);
  double x = at.x + drag_->offset.x;
  double y = at.y + drag_->offset.y;
  if (drag_->bounds) {
    const Rect& b = *drag_->bounds;
    x = std::clamp(x, b.x, b.x + b.w);
    y = std::clamp(y, b.y, b.y + b.h);
  }
  node.set_position(x, y);
}

void Stage::tick() {
  deliver([&] {
    ++ticks_;
    std::vector<std::shared_ptr<Clip>> playing;
    collect_playing(*root_, playing);
    for (const auto& clip : playing) {
      // An earlier clip's step may have dropped or stopped this one.
      if (clip->on_stage() && clip->playing()) clip->advance();
    }
    dispatch(EventType::Tick, root_.get(), pointer_);
  });
}

bool Stage::has_tick_work() const {
  return root_->has_handlers(EventType::Tick) || any_playing(*root_);
}

void Stage::skip_idle_ticks(uint64_t n) {
  ticks_ += n;
}

}  // namespace lumisa::platform
