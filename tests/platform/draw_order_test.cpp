/*
 * Checks the walk that turns a scene tree into draw calls. One tree mixes nodes that must be drawn
 * with nodes that must be skipped; drawn() flattens the walk into a list, and the test compares
 * its order, world positions and alpha. Releasing the button and walking again shows that its face
 * is chosen anew at each walk.
 */
#include "platform/scene/draw_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/text_field.h"

namespace lumisa::platform {
namespace {

struct Drawn {
  std::string what;  // the asset, or "text"
  double x, y, alpha;
};

std::vector<Drawn> drawn(const Node& root) {
  std::vector<Drawn> out;
  for_each_drawn(root,
                 [&](const Node&, const Transform& world, double alpha, const std::string* asset) {
                   // A null asset stands for a text, which has no picture to name.
                   out.push_back({asset ? *asset : "text", world.tx, world.ty, alpha});
                 });
  return out;
}

// Both renderers draw by these rules; a fault here shows on the desktop and in the browser alike.
TEST(DrawOrder, BackToFrontWithWorldPositionsAlphaAndTheHeldFace) {
  auto root = std::make_shared<Node>();
  auto group = std::make_shared<Node>();
  group->set_position(100, 50);
  group->set_alpha(0.5);
  group->set_scale(2);
  root->add_child(group);
  auto back = std::make_shared<Picture>();
  back->set_asset("Back");
  back->set_position(10, 5);  // doubled by the group's scale
  group->add_child(back);
  auto button = std::make_shared<Button>();
  button->set_asset("Up");
  button->set_down_asset("Down");
  button->set_held(true);
  button->set_alpha(0.5);
  group->add_child(button);
  auto hidden = std::make_shared<Node>();
  hidden->set_visible(false);
  auto inside = std::make_shared<Picture>();
  inside->set_asset("Inside");
  hidden->add_child(inside);
  root->add_child(hidden);
  auto clear = std::make_shared<Picture>();
  clear->set_asset("Clear");
  // An alpha of 0 drops the whole branch: under_clear is missing from the results as well.
  clear->set_alpha(0);
  auto under_clear = std::make_shared<Picture>();
  under_clear->set_asset("UnderClear");
  clear->add_child(under_clear);
  root->add_child(clear);
  root->add_child(std::make_shared<Marker>());
  auto text = std::make_shared<TextField>();
  text->set_alpha(2);  // counts as 1
  root->add_child(text);
  auto faceless = std::make_shared<Button>();
  faceless->set_held(true);  // no faces at all: nothing drawn
  root->add_child(faceless);

  const std::vector<Drawn> got = drawn(*root);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].what, "Back");
  // The group's 100 plus its scale of 2 times 10; for y it is 50 + 2 * 5 = 60.
  EXPECT_DOUBLE_EQ(got[0].x, 120);
  EXPECT_DOUBLE_EQ(got[0].y, 60);
  EXPECT_DOUBLE_EQ(got[0].alpha, 0.5);
  EXPECT_EQ(got[1].what, "Down");
  // The group's 0.5 times the button's own 0.5.
  EXPECT_DOUBLE_EQ(got[1].alpha, 0.25);
  EXPECT_EQ(got[2].what, "text");
  EXPECT_DOUBLE_EQ(got[2].alpha, 1);

  button->set_held(false);
  EXPECT_EQ(drawn(*root)[1].what, "Up");
}

}  // namespace
}  // namespace lumisa::platform
