/*
 * Builds small trees of shared nodes and checks child order, parent links, stage membership,
 * lookup by path, bounds and handler keys. `group` makes the plain nodes, and `names` flattens one
 * node's direct children into a list, so a whole order is compared at once. Each test builds its
 * own tree and holds its nodes itself, so a child taken from its parent stays alive for the checks
 * that come after.
 */
#include "platform/scene/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumisa::platform {
namespace {

NodePtr group(std::string name) {
  return std::make_shared<Node>(NodeKind::Group, std::move(name));
}

std::vector<std::string> names(const Node& n) {
  std::vector<std::string> out;
  for (const auto& c : n.children()) out.push_back(c->name());
  return out;
}

using Names = std::vector<std::string>;

TEST(Node, AddingPutsInFrontAndTakesTheChildFromItsOldParent) {
  auto a = group("a"), b = group("b"), x = group("x"), y = group("y"), z = group("z");
  a->add_child(x);
  a->add_child(y);
  a->add_child(z);
  EXPECT_EQ(names(*a), (Names{"x", "y", "z"}));
  // A child already present is moved, not listed twice: x leaves index 0 and the others close up.
  a->add_child(x);  // again: to the front
  EXPECT_EQ(names(*a), (Names{"y", "z", "x"}));
  // No remove_child comes first: adding to b must itself take y out of a, or y would be listed
  // under two parents.
  b->add_child(y);
  EXPECT_EQ(names(*a), (Names{"z", "x"}));
  EXPECT_EQ(y->parent(), b.get());
  // Index 0 is the back, since add_child appends at the front end of the list; z and x each move
  // up by one.
  a->add_child_at(y, 0);
  EXPECT_EQ(names(*a), (Names{"y", "z", "x"}));
  EXPECT_TRUE(b->children().empty());
  EXPECT_EQ(a->index_of(z.get()), 1);
  EXPECT_EQ(a->index_of(b.get()), -1);
}

TEST(Node, SwapChildrenExchangesPlaces) {
  auto a = group("a"), x = group("x"), y = group("y"), z = group("z"), stranger = group("s");
  a->add_child(x);
  a->add_child(y);
  a->add_child(z);
  EXPECT_TRUE(a->swap_children(x.get(), z.get()));
  EXPECT_EQ(names(*a), (Names{"z", "y", "x"}));
  // A node that is not a child makes the swap fail, and the order must stay as it was.
  EXPECT_FALSE(a->swap_children(x.get(), stranger.get()));
  EXPECT_EQ(names(*a), (Names{"z", "y", "x"}));
}

TEST(Node, RefusesCyclesAndClearsParentsOnRemovalAndDestruction) {
  auto a = group("a"), b = group("b");
  a->add_child(b);
  // The refused add must leave both links untouched: a still has no parent and b is still under a.
  b->add_child(a);  // a is b's ancestor
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a.get());
  a->add_child(a);
  EXPECT_EQ(a->children().size(), 1u);
  EXPECT_TRUE(a->remove_child(b.get()));
  EXPECT_FALSE(a->remove_child(b.get()));
  EXPECT_EQ(b->parent(), nullptr);
  a->add_child(b);
  // Drops the test's only pointer to a. The child's link back is a raw pointer, so a's end has to
  // clear it, or b->parent() would dangle.
  a.reset();  // the app still holds b
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(b->root(), b.get());
}

TEST(Node, OnStageAndVisibleOnStage) {
  auto root = group("root"), screen = group("screen"), leaf = group("leaf");
  root->mark_stage_root();
  screen->add_child(leaf);
  // Having a parent is not enough: the chain upward must reach the node marked as stage root,
  // which screen joins only below.
  EXPECT_FALSE(leaf->on_stage());
  root->add_child(screen);
  EXPECT_TRUE(leaf->on_stage());
  EXPECT_TRUE(leaf->visible_on_stage());
  // Only the ancestor is hidden; the leaf's own flag is never touched, yet it no longer counts as
  // visible.
  screen->set_visible(false);
  EXPECT_FALSE(leaf->visible_on_stage());
}

TEST(Node, FindIsBreadthFirstWalksPathsAndFindsNothingWhereThereIsNothing) {
  // screen
  //   deep_holder
  //     panel (deep)
  //       ok
  //   panel (shallow)
  //     ok
  //     box
  //       ok
  auto screen = group("screen"), holder = group("deep_holder");
  auto deep = group("panel"), deep_ok = group("ok");
  auto shallow = group("panel"), shallow_ok = group("ok"), box = group("box"), box_ok = group("ok");
  screen->add_child(holder);
  holder->add_child(deep);
  deep->add_child(deep_ok);
  screen->add_child(shallow);
  shallow->add_child(shallow_ok);
  shallow->add_child(box);
  box->add_child(box_ok);

  // The deep panel sits under the child added first, so a depth-first search would return it; the
  // shallow one is a direct child of screen.
  EXPECT_EQ(screen->find("panel"), shallow.get());  // shallower beats earlier
  EXPECT_EQ(screen->find("panel/ok"), shallow_ok.get());
  EXPECT_EQ(screen->find("panel/box/ok"), box_ok.get());
  EXPECT_EQ(screen->find("deep_holder/panel/ok"), deep_ok.get());
  // The first name of a path may lie at any depth: box is a grandchild of screen.
  EXPECT_EQ(screen->find("box/ok"), box_ok.get());
  EXPECT_EQ(screen->find("missing"), nullptr);
  EXPECT_EQ(screen->find("panel/missing"), nullptr);
  EXPECT_EQ(screen->find(""), nullptr);
  // An empty part between slashes matches nothing; it is not skipped.
  EXPECT_EQ(screen->find("panel//ok"), nullptr);
  EXPECT_EQ(screen->find("screen"), nullptr);  // descendants only
  EXPECT_EQ(screen->find_shared("panel/box"), box);
  EXPECT_EQ(screen->find_shared("nope"), nullptr);
}

TEST(Node, WorldTransformAndStageBounds) {
  auto root = group("root"), holder = group("holder");
  holder->set_position(100, 50);
  holder->set_scale(2);
  auto pic = std::make_shared<Picture>("pic");
  // Centred on the node's own origin, so turning it leaves the centre in place.
  pic->set_own_bounds({-5, -5, 10, 10});
  pic->set_position(10, 0);
  pic->set_rotation(45);
  holder->add_child(pic);
  root->add_child(holder);
  // Scale applies before the holder's offset: 100 + 2 * 10 = 120 across, 50 + 2 * 0 = 50 down.
  const Point centre = pic->world_transform().apply({0, 0});
  EXPECT_DOUBLE_EQ(centre.x, 120);
  EXPECT_DOUBLE_EQ(centre.y, 50);
  // A 10 x 10 square turned 45 degrees and doubled: a diamond 20 * sqrt(2) across.
  const Rect r = pic->stage_bounds();
  // Half the diagonal of the 10 x 10 square is 5 * sqrt(2), doubled by the holder's scale.
  const double half = 10 * std::sqrt(2.0);
  EXPECT_NEAR(r.x, 120 - half, 1e-9);
  EXPECT_NEAR(r.y, 50 - half, 1e-9);
  EXPECT_NEAR(r.w, 2 * half, 1e-9);
  EXPECT_NEAR(r.h, 2 * half, 1e-9);

  // The holder's bounds cover its visible descendants only; markers are not drawn.
  auto far = std::make_shared<Picture>("far");
  far->set_own_bounds({0, 0, 10, 10});
  far->set_position(200, 0);
  auto marker = std::make_shared<Marker>("position0");
  marker->set_own_bounds({0, 0, 1000, 1000});
  holder->add_child(far);
  holder->add_child(marker);
  // far starts at 100 + 2 * 200 = 500 and is 2 * 10 = 20 wide, so the right edge is 520; the left
  // edge is still the diamond's. Had the marker counted, the right edge would be 100 + 2 * 1000 =
  // 2100.
  EXPECT_NEAR(holder->stage_bounds().w, (500 + 20) - (120 - half), 1e-9);
  far->set_visible(false);
  EXPECT_NEAR(holder->stage_bounds().w, 2 * half, 1e-9);
  holder->set_visible(false);
  EXPECT_TRUE(holder->stage_bounds().empty());
  EXPECT_TRUE(group("empty")->stage_bounds().empty());
}

TEST(Node, HandlersAreKeyedPerEvent) {
  auto n = group("n");
  EXPECT_TRUE(n->on(EventType::Click, "fl_Next_part", [](const PointerEvent&) {}));
  // A key already taken for the same event is refused, so the snapshot below holds one handler,
  // while the same key under Press is free.
  EXPECT_FALSE(n->on(EventType::Click, "fl_Next_part", [](const PointerEvent&) {}));
  EXPECT_TRUE(n->on(EventType::Press, "fl_Next_part", [](const PointerEvent&) {}));
  EXPECT_TRUE(n->has_handler(EventType::Press, "fl_Next_part"));
  EXPECT_EQ(n->snapshot_handlers(EventType::Click).size(), 1u);
  // Removal is per event as well: the Click handler with the same key stays.
  EXPECT_TRUE(n->off(EventType::Press, "fl_Next_part"));
  EXPECT_FALSE(n->has_handler(EventType::Press, "fl_Next_part"));
  EXPECT_TRUE(n->has_handler(EventType::Click, "fl_Next_part"));
  EXPECT_TRUE(n->handler_keys(EventType::Release).empty());
}

}  // namespace
}  // namespace lumisa::platform
