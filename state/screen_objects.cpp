/*
 * Adds nodes to the stage's current screen and takes them off again, tracing both moves when
 * tracing is enabled. Nodes put inside another parent are added without a trace line.
 */
#include "state/screen_objects.h"

#include <string>

namespace lumisa::state {

std::string trace_name(const platform::Node& node) {
  return node.name().empty() ? std::string("-") : node.name();
}

static std::string asset_of(const platform::Node& node) {
  // The node's own asset comes first, then a clip's symbol; the dash keeps the field from being
  // empty in the trace line.
  if (!node.asset().empty()) return node.asset();
  if (auto* clip = dynamic_cast<const platform::Clip*>(&node); clip && !clip->symbol().empty())
    return clip->symbol();
  return "-";
}

void ScreenObjects::put_on_screen(const std::shared_ptr<platform::Node>& node) {
  platform::Node* screen = stage_.screen();
  if (!node || screen == nullptr) return;
  screen->add_child(node);
  trace_add(*node);
}

void ScreenObjects::put_inside(platform::Node& parent,
                               const std::shared_ptr<platform::Node>& node) {
  if (node) parent.add_child(node);
}

void ScreenObjects::trace_add(const platform::Node& node) {
  if (!trace_.enabled()) return;
  trace_.line("add " + trace_name(node) + " " + asset_of(node) + " " +
              platform::format_real(node.x()) + " " + platform::format_real(node.y()));
}

bool ScreenObjects::take_off_screen(const std::shared_ptr<platform::Node>& node) {
  // Only a direct child of the current screen passes, so a null node, one already removed or one
  // nested deeper returns false and traces nothing.
  if (!on_screen(node)) return false;
  node->remove_from_parent();
  // The caller's shared pointer keeps the node alive after removal, so its names can still be
  // read.
  if (trace_.enabled()) trace_.line("remove " + trace_name(*node) + " " + asset_of(*node));
  return true;
}

bool ScreenObjects::on_screen(const std::shared_ptr<platform::Node>& node) const {
  return node && stage_.screen() != nullptr && node->parent() == stage_.screen();
}

}  // namespace lumisa::state
