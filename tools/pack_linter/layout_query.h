#pragma once

// Questions the checks ask of parsed layouts: which elements exist in a state of a clip, where
// they stand on the screen there, and which clip definition an element makes.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/scene/layout.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::lint {

using platform::ClipDef;
using platform::ElementDef;

// Every layout of the pack that parsed, by name.
using LayoutSet = std::map<std::string, std::shared_ptr<const ClipDef>, std::less<>>;

// An element as it stands in one state: its definition, its path from the layout's root
// ("BL/mainBtn3/btn1sub0"; unnamed elements are "#index") and its transform to the layout's
// coordinates (the screen's, for a screen).
struct Placed {
  const ElementDef* def = nullptr;
  std::string path;
  platform::Transform to_root;
  bool in_hidden_group = false;  // a group that holds it starts hidden
};

// The last state of an element's span.
int span_end(const ElementDef& e, const ClipDef& owner);
bool exists_in(const ElementDef& e, const ClipDef& owner, int state);

// The element's own transform in its parent at a state of the clip that owns it: its base values
// with the keyframes applied.
platform::Transform element_transform(const ElementDef& e, int state);

// The clip an element makes: its inline definition or its symbol's layout; nullptr otherwise.
const ClipDef* clip_of(const ElementDef& e, const LayoutSet& layouts);

// Everything that exists when `clip` stands on `state`: its elements, the children of its groups
// and, for nested clips, their elements in the state they start on. Depth-first, back to front.
std::vector<Placed> elements_in_state(const ClipDef& clip, int state, const LayoutSet& layouts);

// The first placed element of that name, or nullptr.
const Placed* find_placed(const std::vector<Placed>& placed, std::string_view name);

// The axis-aligned box that a picture's face covers after `t`.
platform::Rect face_box(const platform::Transform& t, const platform::ImageInfo& face);

// The label's state, or 0.
int label_state(const ClipDef& clip, std::string_view label);

}  // namespace lumisa::lint
