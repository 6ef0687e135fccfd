/*
 * Flattens a layout, as it stands on one state, into a list of placed elements, and answers small
 * questions about spans, transforms and labels. elements_in_state starts a recursive walk at the
 * identity transform; the walk filters by span, multiplies each element's transform onto its
 * parent's and goes on into groups and nested clips. The results hold plain pointers into the
 * definitions, so the clip and the LayoutSet must outlive them. States count from 1, which leaves
 * 0 free to mean "no such label" or "to the end".
 */
#include "layout_query.h"

#include <algorithm>

namespace lumisa::lint {

namespace {

// Layouts may nest symbols; the walk stops well before a cycle could run away (cycles are
// reported separately).
constexpr int kMaxDepth = 12;

void collect(const ClipDef& clip, const std::vector<ElementDef>& children, int state,
             const LayoutSet& layouts, const platform::Transform& parent, const std::string& prefix,
             int depth, std::vector<Placed>& out, bool hidden = false) {
  if (depth > kMaxDepth) return;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ElementDef& e = children[i];
    if (!exists_in(e, clip, state)) continue;
    const std::string path = prefix + (e.name.empty() ? "#" + std::to_string(i) : e.name);
    const platform::Transform here = parent * element_transform(e, state);
    out.push_back(Placed{&e, path, here, hidden});
    if (e.kind == platform::NodeKind::Group) {
      // A group's children count the states of the clip the group is in.
      collect(clip, e.children, state, layouts, here, path + "/", depth + 1, out,
              hidden || !e.visible);
    } else if (e.kind == platform::NodeKind::Clip) {
      if (const ClipDef* inner = clip_of(e, layouts)) {
        collect(*inner, inner->children, e.start_state, layouts, here, path + "/", depth + 1, out);
      }
    }
  }
}

}  // namespace

int span_end(const ElementDef& e, const ClipDef& owner) {
  // With `to` at 0 the span is open: from 3, to 0 in a clip of 10 states covers 3 to 10.
  return e.to == 0 ? owner.states : e.to;
}

bool exists_in(const ElementDef& e, const ClipDef& owner, int state) {
  return state >= e.from && state <= span_end(e, owner);
}

platform::Transform element_transform(const ElementDef& e, int state) {
  const platform::Keyframe k = platform::keyframe_at(e.keys, state);
  return platform::Transform::translate_rotate_scale(k.x.value_or(e.x), k.y.value_or(e.y),
                                                     k.rotation.value_or(e.rotation),
                                                     k.scale.value_or(e.scale));
}

const ClipDef* clip_of(const ElementDef& e, const LayoutSet& layouts) {
  if (e.kind != platform::NodeKind::Clip) return nullptr;
  // An inline definition wins; the symbol is looked up only without one.
  if (e.clip) return e.clip.get();
  const auto it = layouts.find(e.symbol);
  return it == layouts.end() ? nullptr : it->second.get();
}

std::vector<Placed> elements_in_state(const ClipDef& clip, int state, const LayoutSet& layouts) {
  std::vector<Placed> out;
  collect(clip, clip.children, state, layouts, platform::Transform{}, "", 0, out);
  return out;
}

// Compares the bare name, not the path. The pointer goes into `placed`, so it is good only while
// that vector lives unchanged.
const Placed* find_placed(const std::vector<Placed>& placed, std::string_view name) {
  for (const Placed& p : placed)
    if (p.def->name == name) return &p;
  return nullptr;
}

platform::Rect face_box(const platform::Transform& t, const platform::ImageInfo& face) {
  const platform::Rect b = face.bounds();
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  // All four corners count, since a rotation can make any of them the extreme: a box of 100 by 40
  // turned by 90 degrees comes out 40 wide and 100 high.
  for (const platform::Point corner :
       {platform::Point{b.x, b.y}, platform::Point{b.x + b.w, b.y}, platform::Point{b.x, b.y + b.h},
        platform::Point{b.x + b.w, b.y + b.h}}) {
    const platform::Point p = t.apply(corner);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

int label_state(const ClipDef& clip, std::string_view label) {
  const auto it = clip.labels.find(label);
  return it == clip.labels.end() ? 0 : it->second;
}

}  // namespace lumisa::lint
