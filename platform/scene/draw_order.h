#pragma once

// The drawing rules of the display tree, one for every renderer: back to front, hidden objects
// and everything inside them left out, alpha multiplied down the tree (an object at 0 ends its
// branch), each object's world transform the product of its ancestors', markers never drawn, a
// held button with a face for it drawn by that face.
//
//   for_each_drawn(root, [&](const Node& node, const Transform& world, double alpha,
//                            const std::string* asset) { ... });
//
// `asset` is the picture to draw for the object, or nullptr for a text field.

#include <algorithm>
#include <string>

#include "platform/base/geometry.h"
#include "platform/scene/node.h"

namespace lumisa::platform {

template <class Draw>
void for_each_drawn(const Node& node, Draw&& draw, const Transform& parent = Transform{},
                    double parent_alpha = 1.0) {
  if (!node.visible()) return;
  const double alpha = parent_alpha * std::clamp(node.alpha(), 0.0, 1.0);
  if (alpha <= 0) return;
  const Transform world = parent * node.local_transform();
  switch (node.kind()) {
    case NodeKind::Marker:
      return;
    case NodeKind::Text:
      draw(node, world, alpha, static_cast<const std::string*>(nullptr));
      break;
    case NodeKind::Button: {
      const auto& button = static_cast<const Button&>(node);
      const bool down = button.held() && !button.down_asset().empty();
      const std::string& face = down ? button.down_asset() : button.asset();
      if (!face.empty()) draw(node, world, alpha, &face);
      break;
    }
    case NodeKind::Picture:
    case NodeKind::Clip:
    case NodeKind::Group:
      if (!node.asset().empty()) draw(node, world, alpha, &node.asset());
      break;
  }
  for (const auto& child : node.children()) for_each_drawn(*child, draw, world, alpha);
}

}  // namespace lumisa::platform
