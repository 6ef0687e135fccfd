/*
 * Tests the scene stage: how pointer events are hit-tested and bubbled, how a node follows a drag,
 * how ticks advance clips, and when the stage reports that its picture changed. The tests drive
 * the stage through its public calls (press, move, release, tick) and then compare logs, positions
 * or counters. Pointer tests share a fixture whose nodes write to one log in dispatch order, so an
 * expected log fixes both who saw an event and when. Because that log also collects presses, many
 * tests clear it after the press to look at the release alone. The later tests build their own
 * small stages and share nothing.
 */
#include "platform/scene/stage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/text_field.h"

namespace lumisa::platform {
namespace {

// The rectangle is in the node's own coordinates and (x, y) places it in its parent. The node
// comes back without a parent, so it takes no part in hit tests until it is added to something on
// a stage.
std::shared_ptr<Node> drawn(NodeKind kind, std::string name, Rect r, double x, double y) {
  auto n = std::make_shared<Node>(kind, std::move(name));
  n->set_own_bounds(r);
  n->set_position(x, y);
  return n;
}

const char* event_name(EventType t) {
  switch (t) {
    case EventType::Press:
      return "press";
    case EventType::Move:
      return "move";
    case EventType::Release:
      return "release";
    case EventType::Click:
      return "click";
    case EventType::Tick:
      return "tick";
  }
  return "?";
}

// A screen with a full-screen background, and a strip at (100, 100) holding two 50 x 50 buttons
// at (0, 0) and (100, 0) of the strip. Every node logs every pointer event it sees.
class StageEvents : public ::testing::Test {
 protected:
  // The background is added before the strip and so lies behind it. With the strip at (100, 100),
  // `button` covers stage x 100..150 and `other` x 200..250, both at y 100..150; the coordinates
  // in the tests below depend on these numbers.
  void SetUp() override {
    screen = std::make_shared<Node>(NodeKind::Group, "screen");
    background = drawn(NodeKind::Picture, "background", {0, 0, 850, 480}, 0, 0);
    strip = std::make_shared<Node>(NodeKind::Group, "strip");
    strip->set_position(100, 100);
    button = std::make_shared<Button>("button");
    button->set_own_bounds({0, 0, 50, 50});
    other = std::make_shared<Button>("other");
    other->set_own_bounds({0, 0, 50, 50});
    other->set_x(100);
    screen->add_child(background);
    screen->add_child(strip);
    strip->add_child(button);
    strip->add_child(other);
    stage.show_screen(screen);
    // The root belongs to the stage and is the last stop of a bubbling event, so it is listened to
    // as well. These handlers are registered before a test adds its own, which puts "log" first
    // among a node's handlers.
    for (Node* n : {&stage.root(), screen.get(), background.get(), strip.get(),
                    static_cast<Node*>(button.get()), static_cast<Node*>(other.get())})
      listen(*n);
  }

  void listen(Node& n) {
    for (EventType t : {EventType::Press, EventType::Move, EventType::Release, EventType::Click}) {
      // The node is captured by reference. That holds because the handler is registered on that
      // same node and is called with it as the current one.
      n.on(t, "log", [this, &n](const PointerEvent& e) {
        log.push_back(std::string(event_name(e.type)) + " " + n.name() + " <- " + e.target->name());
        // `target` stays the node that was hit while `current` changes at each step of the
        // bubbling, so it has to be the node this handler was registered on.
        EXPECT_EQ(e.current, &n);
      });
    }
  }

  Stage stage;
  std::shared_ptr<Node> screen, background, strip;
  std::shared_ptr<Button> button, other;
  std::vector<std::string> log;
  using Log = std::vector<std::string>;
};

TEST_F(StageEvents, APressOnAButtonReachesItThenItsAncestors) {
  // Stage (110, 110) is (10, 10) in the strip and also (10, 10) in `button`, which sits at the
  // strip's origin.
  stage.pointer_press({110, 110});
  EXPECT_EQ(log, (Log{"press button <- button", "press strip <- button", "press screen <- button",
                      "press root <- button"}));
  EXPECT_TRUE(button->held());
}

TEST_F(StageEvents, AReleaseOffTheStripDoesNotReachItAndGivesNoClick) {
  stage.pointer_press({110, 110});
  log.clear();
  // The release goes to whatever lies under the pointer now, here the background, not to the node
  // that was pressed.
  stage.pointer_release({400, 400});
  EXPECT_EQ(log, (Log{"release background <- background", "release screen <- background",
                      "release root <- background"}));
  // `button` saw no release event, yet it must not stay held: the hold ends with the press,
  // wherever the pointer comes up.
  EXPECT_FALSE(button->held());
}

TEST_F(StageEvents, ClickFollowsAReleaseOnThePressedObjectAfterTheReleaseBubbled) {
  stage.pointer_press({110, 110});
  stage.pointer_move({140, 140});
  log.clear();
  // The release point differs from the press point but is still inside `button` (20, 30 in its own
  // coordinates). A click asks for the same object, not the same position.
  stage.pointer_release({120, 130});
  EXPECT_EQ(log,
            (Log{"release button <- button", "release strip <- button", "release screen <- button",
                 "release root <- button", "click button <- button", "click strip <- button",
                 "click screen <- button", "click root <- button"}));
}

TEST_F(StageEvents, NoClickWhenTheReleaseLandsOnAnotherObject) {
  stage.pointer_press({110, 110});
  log.clear();
  // Stage x 210 is 110 in the strip and 10 in `other`, so the release hits the sibling of the
  // pressed button.
  stage.pointer_release({210, 110});
  EXPECT_EQ(log.back(), "release root <- other");
  // One release each for `other`, the strip, the screen and the root. A click would have added
  // more lines after them.
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(StageEvents, NoClickWhenTheReleaseTookThePressedObjectOffTheStage) {
  // The removal happens at the first step of the release's bubbling, after the button's own "log"
  // handler.
  button->on(EventType::Release, "remove",
             [this](const PointerEvent&) { button->remove_from_parent(); });
  stage.pointer_press({110, 110});
  log.clear();
  stage.pointer_release({110, 110});
  // One line checks two rules: the release still reaches the root although its target has left the
  // tree, and no click follows it.
  EXPECT_EQ(log.back(), "release root <- button");
}

TEST_F(StageEvents, TouchesOnEmptySpaceGoToTheRoot) {
  // The background covers the whole screen, so it has to go before any spot is empty. What remains
  // at (700, 400) are groups without bounds of their own, and the root takes the touch in their
  // place.
  background->set_visible(false);
  stage.pointer_press({700, 400});
  stage.pointer_release({700, 400});
  // Press and release both landed on the root, and still there is no click for it.
  EXPECT_EQ(log, (Log{"press root <- root", "release root <- root"}));
}

TEST_F(StageEvents, HiddenObjectsAndTheirChildrenTakeNoTouches) {
  strip->set_visible(false);
  EXPECT_EQ(stage.hit_test({110, 110}), background.get());
  strip->set_visible(true);
  // An untouchable node does not swallow the touch. It and its children are passed over and the
  // search goes on to what lies behind, here the background.
  strip->set_touchable(false);
  EXPECT_EQ(stage.hit_test({110, 110}), background.get());
  strip->set_touchable(true);
  button->set_visible(false);
  EXPECT_EQ(stage.hit_test({110, 110}), background.get());
  // Hiding one button takes only that button out of the search; its sibling in the same strip is
  // still found.
  EXPECT_EQ(stage.hit_test({210, 110}), other.get());
}

TEST_F(StageEvents, TheFrontmostObjectIsHitAndSwappingChangesIt) {
  // `other` now covers stage x 125..175 and `button` 100..150, so x 140 lies in both and x 110
  // only in `button`.
  other->set_x(25);  // overlaps the right half of `button`, in front of it
  EXPECT_EQ(stage.hit_test({140, 110}), other.get());
  EXPECT_EQ(stage.hit_test({110, 110}), button.get());
  // The swap exchanges the two places in the child order, and that order decides who is in front.
  // Neither position changes, so the same point now hits the other node.
  ASSERT_TRUE(strip->swap_children(button.get(), other.get()));
  EXPECT_EQ(stage.hit_test({140, 110}), button.get());
  // `other` is already a child of the strip; adding it again moves it to the front.
  strip->add_child(other);  // adding puts in front
  EXPECT_EQ(stage.hit_test({140, 110}), other.get());
}

TEST_F(StageEvents, HitTestFollowsRotationAndScale) {
  // Turned 90 degrees clockwise and doubled: the button's (0..50, 0..50) covers stage
  // x 0..-100 to the left of the strip's origin and y 0..100 below it.
  button->set_rotation(90);
  button->set_scale(2);
  // The hit test takes the point back into the button's own coordinates. An offset (dx, dy) from
  // the strip's origin becomes (dy / 2, -dx / 2), so the offset (10, 10) gives (5, -5), which is
  // above the button's top edge.
  EXPECT_EQ(stage.hit_test({110, 110}), background.get());
  // Offset (-90, 90) becomes (45, 45), just inside the far corner of the 50 x 50 button.
  EXPECT_EQ(stage.hit_test({10, 190}), button.get());
  EXPECT_EQ(stage.hit_test({95, 105}), button.get());
  // Offset (-95, 105) becomes (52.5, 47.5), past the right edge by 2.5.
  EXPECT_EQ(stage.hit_test({5, 205}), background.get());
  // Scale 0 cannot be inverted and takes no touches.
  button->set_scale(0);
  EXPECT_EQ(stage.hit_test({95, 105}), background.get());
}

TEST_F(StageEvents, AKeyRegisteredTwiceRunsOnce) {
  int runs = 0;
  // on() returns whether the handler was taken. A key that is already present for that event type
  // is refused, so code that registers again on each visit does not pile up handlers.
  EXPECT_TRUE(button->on(EventType::Click, "main1CLICK", [&](const PointerEvent&) { ++runs; }));
  EXPECT_FALSE(button->on(EventType::Click, "main1CLICK", [&](const PointerEvent&) { ++runs; }));
  // Keys are kept per event type: the same key is free again for Press.
  EXPECT_TRUE(button->on(EventType::Press, "main1CLICK", [&](const PointerEvent&) {}));
  stage.pointer_press({110, 110});
  stage.pointer_release({110, 110});
  EXPECT_EQ(runs, 1);
  // Keys are listed in the order of registration, with the fixture's "log" first.
  EXPECT_EQ(button->handler_keys(EventType::Click),
            (std::vector<std::string>{"log", "main1CLICK"}));
  EXPECT_TRUE(button->off(EventType::Click, "main1CLICK"));
  // off() returns false when there is nothing under the key, so removing twice does no harm.
  EXPECT_FALSE(button->off(EventType::Click, "main1CLICK"));
  stage.pointer_press({110, 110});
  stage.pointer_release({110, 110});
  EXPECT_EQ(runs, 1);
}

TEST_F(StageEvents, HandlersChangedDuringADispatchApplyFromTheNextEvent) {
  std::vector<std::string> ran;
  // This handler changes both the node being dispatched and the strip, which the event has yet to
  // reach. The test shows that the handlers for the whole path are settled before the first one
  // runs.
  button->on(EventType::Press, "adder", [&](const PointerEvent&) {
    ran.push_back("adder");
    button->on(EventType::Press, "added", [&](const PointerEvent&) { ran.push_back("added"); });
    strip->on(EventType::Press, "added",
              [&](const PointerEvent&) { ran.push_back("strip added"); });
    strip->off(EventType::Press, "removed");
  });
  strip->on(EventType::Press, "removed", [&](const PointerEvent&) { ran.push_back("removed"); });
  stage.pointer_press({110, 110});
  // "removed" still runs although it was taken off before the event got to the strip, and neither
  // of the two added handlers runs.
  EXPECT_EQ(ran, (std::vector<std::string>{"adder", "removed"}));
  ran.clear();
  stage.pointer_press({110, 110});
  // The adder ran a second time here, but its keys were already present, so each added handler
  // shows up once.
  EXPECT_EQ(ran, (std::vector<std::string>{"adder", "added", "strip added"}));
}

TEST_F(StageEvents, FreeingTheScreenFromItsOwnHandlerIsSafe) {
  // Weak pointers watch the old nodes without keeping them alive, so they can tell when the last
  // owner lets go.
  std::weak_ptr<Node> old_screen = screen;
  std::weak_ptr<Node> old_button = button;
  auto next = std::make_shared<Node>(NodeKind::Group, "next");
  bool alive_in_handler = false;
  button->on(EventType::Click, "leave", [&](const PointerEvent& e) {
    // The stage gives up the old screen here, and the resets below drop the fixture's own
    // pointers. After them the dispatch in progress is what keeps the old nodes alive.
    stage.show_screen(next);
    strip.reset();
    screen.reset();
    button.reset();
    // Everything of the old screen is still there while its event bubbles.
    alive_in_handler = !old_screen.expired() && e.current->name() == "button";
  });
  stage.pointer_press({110, 110});
  stage.pointer_release({110, 110});
  EXPECT_TRUE(alive_in_handler);
  EXPECT_EQ(stage.screen(), next.get());
  // The click still bubbled through the old screen, then it was released.
  EXPECT_EQ(log.back(), "click root <- button");
  // The log handler reads the name of the node it sits on, so this entry needs the old screen to
  // be alive when the click got there.
  EXPECT_NE(std::find(log.begin(), log.end(), "click screen <- button"), log.end());
  // The fixture still holds `background` and `other` at this point. That the screen is gone shows
  // that children do not own their parents.
  EXPECT_TRUE(old_screen.expired());
  EXPECT_TRUE(old_button.expired());
  stage.show_screen(next);  // the shown screen again: nothing
  EXPECT_EQ(stage.screen(), next.get());
}

TEST(Stage, TheOverlayIsInFrontOfTheScreen) {
  Stage stage;
  auto screen = drawn(NodeKind::Picture, "screen", {0, 0, 850, 480}, 0, 0);
  stage.show_screen(screen);
  auto banner = drawn(NodeKind::Picture, "banner", {0, 0, 100, 50}, 0, 0);
  stage.overlay().add_child(banner);
  EXPECT_EQ(stage.hit_test({10, 10}), banner.get());
  auto next = drawn(NodeKind::Picture, "next", {0, 0, 850, 480}, 0, 0);
  stage.show_screen(next);
  // The banner was not added again: replacing the screen leaves the overlay and its children in
  // place.
  EXPECT_EQ(stage.hit_test({10, 10}), banner.get());
  EXPECT_EQ(stage.hit_test({200, 10}), next.get());
  // The local pointer keeps the old screen alive, so this checks that it was detached and not
  // merely destroyed.
  EXPECT_FALSE(screen->on_stage());
}

// One drag: where the strip starts, where the pointer is pressed, where it moves and where the
// strip must end. `bounds` is x, y, width and height, and limits the strip's position, not its
// edges: {0, 0, 300, 100} allows x 0..300 even though the strip is 40 wide. The screen is not
// moved or scaled, so stage and parent coordinates are equal.
struct DragCase {
  const char* what;
  Point start_position;
  std::optional<Rect> bounds;
  Point press;
  std::vector<Point> moves;
  Point expected;
};

class Drags : public ::testing::TestWithParam<DragCase> {};

TEST_P(Drags, FollowThePointer) {
  const DragCase& c = GetParam();
  Stage stage;
  auto screen = std::make_shared<Node>(NodeKind::Group, "screen");
  auto strip =
      drawn(NodeKind::Picture, "strip", {0, 0, 40, 40}, c.start_position.x, c.start_position.y);
  screen->add_child(strip);
  stage.show_screen(screen);
  // The press has to come before start_drag, which is given no point: the drag keeps the offset
  // between the strip and the pointer's latest position.
  stage.pointer_press(c.press);
  if (c.bounds)
    stage.start_drag(strip, *c.bounds);
  else
    stage.start_drag(strip);
  // Nothing moves before the first follow, even a drag started outside its bounds.
  EXPECT_EQ(strip->x(), c.start_position.x);
  EXPECT_EQ(strip->y(), c.start_position.y);
  for (Point m : c.moves) stage.pointer_move(m);
  EXPECT_DOUBLE_EQ(strip->x(), c.expected.x);
  EXPECT_DOUBLE_EQ(strip->y(), c.expected.y);
}

// In the first case the press at (110, 60) on a strip at (100, 50) gives an offset of (10, 10), so
// the move to (210, 90) puts the strip at (200, 80). With bounds, the clamp comes after the
// offset: (500, 500) gives (490, 490), then (300, 100). In the case that starts outside, the
// pointer does not move at all, and the clamp alone brings x from -400 to -100.
INSTANTIATE_TEST_SUITE_P(
    Cases, Drags,
    ::testing::Values(DragCase{"free drag keeps the offset",
                               {100, 50},
                               std::nullopt,
                               {110, 60},
                               {{210, 90}},
                               {200, 80}},
                      DragCase{"clamped to the bounds",
                               {100, 50},
                               Rect{0, 0, 300, 100},
                               {110, 60},
                               {{500, 500}},
                               {300, 100}},
                      DragCase{"clamped on the low side",
                               {100, 50},
                               Rect{50, 20, 300, 100},
                               {110, 60},
                               {{0, 0}},
                               {50, 20}},
                      DragCase{"a drag started outside its bounds jumps in at the first move",
                               {-400, 50},
                               Rect{-100, 50, 100, 0},
                               {10, 60},
                               {{10, 60}},
                               {-100, 50}},
                      DragCase{"height 0 fixes y",
                               {100, 50},
                               Rect{-500, 50, 600, 0},
                               {110, 60},
                               {{90, 300}, {30, -20}},
                               {20, 50}},
                      DragCase{"follows every move to the last",
                               {0, 0},
                               Rect{-1000, -1000, 2000, 2000},
                               {5, 5},
                               {{15, 5}, {25, 25}, {0, 10}},
                               {-5, 5}}));

TEST(Drag, ANewDragEndsTheOldOneAndStopEndsIt) {
  Stage stage;
  auto screen = std::make_shared<Node>(NodeKind::Group, "screen");
  auto a = drawn(NodeKind::Picture, "a", {0, 0, 10, 10}, 0, 0);
  auto b = drawn(NodeKind::Picture, "b", {0, 0, 10, 10}, 100, 0);
  screen->add_child(a);
  screen->add_child(b);
  stage.show_screen(screen);
  stage.pointer_press({0, 0});
  stage.start_drag(a);
  stage.pointer_move({10, 0});
  // The new offset is measured from the pointer's current place (10, 0), not from the press. `b`
  // at 100 is 90 to the right of it, so the move to 20 takes it to 110.
  stage.start_drag(b);
  EXPECT_EQ(stage.dragged(), b.get());
  stage.pointer_move({20, 0});
  EXPECT_EQ(a->x(), 10);  // no longer dragged
  EXPECT_EQ(b->x(), 110);
  stage.stop_drag();
  EXPECT_EQ(stage.dragged(), nullptr);
  stage.pointer_move({60, 0});
  EXPECT_EQ(b->x(), 110);
}

TEST(Drag, FollowsInTheParentsCoordinatesBeforeTheMoveIsDispatched) {
  Stage stage;
  auto screen = std::make_shared<Node>(NodeKind::Group, "screen");
  screen->set_scale(2);
  screen->set_position(100, 0);
  auto strip = drawn(NodeKind::Picture, "strip", {0, 0, 10, 10}, 0, 0);
  screen->add_child(strip);
  stage.show_screen(screen);
  // -1 lies outside the drag's bounds, so a handler that never ran cannot pass for a right answer.
  double seen_x = -1;
  stage.root().on(EventType::Move, "watch", [&](const PointerEvent&) { seen_x = strip->x(); });
  stage.pointer_press({100, 0});
  stage.start_drag(strip, Rect{0, 0, 1000, 0});
  // In the screen's coordinates the pointer goes from (0, 0) to ((140 - 100) / 2, 30 / 2) = (20,
  // 15). The bounds of height 0 then hold y at 0.
  stage.pointer_move({140, 30});
  EXPECT_DOUBLE_EQ(strip->x(), 20);  // 40 stage units are 20 of the scaled screen's
  EXPECT_DOUBLE_EQ(strip->y(), 0);
  // The root's Move handler read the strip at its new place, so handlers may rely on the dragged
  // node having followed already.
  EXPECT_DOUBLE_EQ(seen_x, 20);
}

TEST(Tick, AdvancesPlayingClipsOnStageThenRunsTheRootsTickHandlers) {
  Stage stage;
  auto screen = std::make_shared<Node>(NodeKind::Group, "screen");
  stage.show_screen(screen);
  std::vector<std::string> log;
  auto outer = std::make_shared<Clip>(stage.setups(), "outer", 2);
  auto inner = std::make_shared<Clip>(stage.setups(), "inner", 3);
  auto stopped = std::make_shared<Clip>(stage.setups(), "stopped", 3);
  auto offstage = std::make_shared<Clip>(stage.setups(), "offstage", 3);
  screen->add_child(outer);
  outer->add_child(inner);
  screen->add_child(stopped);
  // Each state of each clip logs its name and number, so an entry such as "inner2" means that
  // `inner` entered state 2. `offstage` is included so that a wrong advance of it would show in
  // the log.
  for (auto* c : {outer.get(), inner.get(), stopped.get(), offstage.get()})
    for (int s = 1; s <= c->state_count(); ++s)
      c->set_setup(s, [&log, s](Clip& self) { log.push_back(self.name() + std::to_string(s)); });
  stage.root().on(EventType::Tick, "tick", [&](const PointerEvent& e) {
    EXPECT_EQ(e.target, &stage.root());
    log.push_back("tick " + std::to_string(stage.tick_count()));
  });
  // All but `stopped` are started as playing. The log is cleared afterwards, so that the set-ups
  // of the starting states do not mix with those of the first tick.
  stage.deliver([&] {
    outer->start(1, true);
    inner->start(1, true);
    stopped->start(1, false);
    offstage->start(1, true);
  });
  log.clear();
  stage.tick();
  // The set-ups of the entered states run after the tick's handlers.
  EXPECT_EQ(log, (std::vector<std::string>{"tick 1", "outer2", "inner2"}));
  // A set-up that takes a clip off the stage: from then on that clip no longer advances.
  outer->set_setup(1, [&](Clip& self) {
    log.push_back("outer1 drops inner");
    inner->remove_from_parent();
    (void)self;
  });
  log.clear();
  // Ticks are not sent down the tree: a Tick handler on a node other than the root is not run, and
  // "not root" must not appear in the logs below.
  outer->on(EventType::Tick, "never", [&](const PointerEvent&) { log.push_back("not root"); });
  // `outer` has two states and wraps from 2 to 1, while `inner` goes from 2 to 3. Both advance
  // before either set-up runs, which is why inner3 still follows the removal.
  stage.tick();
  // In the order of entry; the clip taken off still moved in this tick.
  EXPECT_EQ(log, (std::vector<std::string>{"tick 2", "outer1 drops inner", "inner3"}));
  log.clear();
  // `inner` is off the stage now and stays in state 3, while `outer` plays on from 1 to 2.
  stage.tick();
  EXPECT_EQ(log, (std::vector<std::string>{"tick 3", "outer2"}));
  EXPECT_EQ(stage.tick_count(), 3u);
  EXPECT_EQ(offstage->current_state(), 1);
}

}  // namespace
}  // namespace lumisa::platform

namespace lumisa::platform {
namespace {

// What changes the picture moves the stage's generation, exactly once; what cannot be seen (the
// same value again, a change under a hidden node or off the stage) leaves it alone, so that a
// backend draws nothing for it.
TEST(StageGeneration, MovesForEveryVisibleChangeAndForNothingElse) {
  // A case makes its change through these references: `shown` is a visible picture with two
  // children, `hidden_child` sits under an invisible group, and `loose` has no parent.
  struct Case {
    const char* what;
    std::function<void(Node& shown, Node& hidden_child, Node& loose, TextField& text, Button& b)>
        change;
    bool seen;
  };
  const std::vector<Case> cases = {
      {"moved", [](Node& n, Node&, Node&, TextField&, Button&) { n.set_position(5, 6); }, true},
      {"moved to where it is", [](Node& n, Node&, Node&, TextField&, Button&) { n.set_x(1); },
       false},
      {"turned", [](Node& n, Node&, Node&, TextField&, Button&) { n.set_rotation(90); }, true},
      {"scaled", [](Node& n, Node&, Node&, TextField&, Button&) { n.set_scale(2); }, true},
      {"faded", [](Node& n, Node&, Node&, TextField&, Button&) { n.set_alpha(0.5); }, true},
      {"hidden", [](Node& n, Node&, Node&, TextField&, Button&) { n.set_visible(false); }, true},
      {"new artwork", [](Node& n, Node&, Node&, TextField&, Button&) { n.set_asset("B"); }, true},
      {"same artwork", [](Node& n, Node&, Node&, TextField&, Button&) { n.set_asset("A"); }, false},
      {"child added",
       [](Node& n, Node&, Node&, TextField&, Button&) { n.add_child(std::make_shared<Node>()); },
       true},
      {"child removed",
       [](Node& n, Node&, Node&, TextField&, Button&) {
         n.children().front()->remove_from_parent();
       },
       true},
      {"children swapped",
       [](Node& n, Node&, Node&, TextField&, Button&) {
         n.swap_children(n.children()[0].get(), n.children()[1].get());
       },
       true},
      {"text changed", [](Node&, Node&, Node&, TextField& t, Button&) { t.set_text("bye"); }, true},
      {"same text", [](Node&, Node&, Node&, TextField& t, Button&) { t.set_text("hi"); }, false},
      {"text box", [](Node&, Node&, Node&, TextField& t, Button&) { t.set_box(10, 10); }, true},
      {"text right to left",
       [](Node&, Node&, Node&, TextField& t, Button&) { t.set_right_to_left(true); }, true},
      {"button held", [](Node&, Node&, Node&, TextField&, Button& b) { b.set_held(true); }, true},
      {"under a hidden node",
       [](Node&, Node& h, Node&, TextField&, Button&) {
         h.set_position(9, 9);
         h.set_asset("B");
       },
       false},
      {"off the stage", [](Node&, Node&, Node& l, TextField&, Button&) { l.set_scale(3); }, false},
      {"put on the stage",
       [](Node& n, Node&, Node& l, TextField&, Button&) { n.add_child(l.shared_from_this()); },
       true},
  };
  // The stage and its nodes are built anew for each case, so one change cannot hide or cause
  // another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage;
    auto screen = std::make_shared<Node>(NodeKind::Group, "screen");
    auto shown = std::make_shared<Node>(NodeKind::Picture, "shown");
    // The cases that expect no change depend on these starting values: x 1, artwork "A" and,
    // further down, the text "hi". Change them here and in the table together.
    shown->set_position(1, 1);
    shown->set_asset("A");
    shown->add_child(std::make_shared<Node>());
    shown->add_child(std::make_shared<Node>());
    auto hidden = std::make_shared<Node>(NodeKind::Group, "hidden");
    hidden->set_visible(false);
    auto hidden_child = std::make_shared<Node>(NodeKind::Picture, "inside");
    hidden->add_child(hidden_child);
    auto text = std::make_shared<TextField>("text");
    text->set_text("hi");
    auto button = std::make_shared<Button>("button");
    for (const auto& n : std::vector<NodePtr>{shown, hidden, text, button}) screen->add_child(n);
    stage.show_screen(screen);
    // Left out of the screen on purpose, but owned by a shared pointer, which shared_from_this()
    // needs in the case that puts it on the stage.
    auto loose = std::make_shared<Node>(NodeKind::Picture, "loose");

    // Read only after the tree is built and shown, since those steps move the generation too.
    const uint64_t before = stage.generation();
    c.change(*shown, *hidden_child, *loose, *text, *button);
    if (c.seen)
      EXPECT_NE(stage.generation(), before);
    else
      EXPECT_EQ(stage.generation(), before);
  }
}

TEST(StageGeneration, ShowingAnotherScreenMovesIt) {
  Stage stage;
  stage.show_screen(std::make_shared<Node>(NodeKind::Group, "one"));
  const uint64_t before = stage.generation();
  // Handing the stage its own current screen must count as no change, or a backend would redraw
  // for nothing.
  stage.show_screen(stage.screen_shared());  // the shown one: nothing happens
  EXPECT_EQ(stage.generation(), before);
  stage.show_screen(std::make_shared<Node>(NodeKind::Group, "two"));
  EXPECT_GT(stage.generation(), before);
}

// A tick with nothing to run may be slept through; a playing clip or a Tick handler is work.
TEST(StageGeneration, TickWorkIsAPlayingClipOnTheStageOrATickHandler) {
  Stage stage;
  auto screen = std::make_shared<Node>(NodeKind::Group, "screen");
  stage.show_screen(screen);
  EXPECT_FALSE(stage.has_tick_work());

  auto clip = std::make_shared<Clip>(stage.setups(), "clip", 3);
  clip->start(1, true);
  EXPECT_FALSE(stage.has_tick_work()) << "not on the stage";
  auto group = std::make_shared<Node>(NodeKind::Group, "group");
  group->add_child(clip);
  // The clip was already playing when its group was put on the stage, so adding a subtree has to
  // account for clips deeper inside it.
  screen->add_child(group);
  EXPECT_TRUE(stage.has_tick_work());
  clip->stop();
  EXPECT_FALSE(stage.has_tick_work());

  stage.root().on(EventType::Tick, "t", [](const PointerEvent&) {});
  EXPECT_TRUE(stage.has_tick_work());
  // With the handler gone and the clip stopped the stage is idle again, which is the state in
  // which ticks may be skipped.
  stage.root().off(EventType::Tick, "t");
  const uint64_t ticks = stage.tick_count();
  // The skipped ticks are still counted, so tick_count() keeps pace with time when the caller
  // sleeps through idle ticks.
  stage.skip_idle_ticks(4);
  EXPECT_EQ(stage.tick_count(), ticks + 4);
}

}  // namespace
}  // namespace lumisa::platform
