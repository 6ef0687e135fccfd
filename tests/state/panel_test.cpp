// The panel shape on a stage of its own: a part shown and hidden in place, a card put over
// everything and replaced, what each hook is told, and a card that closes during an event.

#include "state/panel.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/node.h"

namespace lumisa::state {
namespace {

using platform::Clip;
using platform::ClipPtr;

// Counts what the panel tells it.
class CountingPanel : public Panel {
 public:
  using Panel::clip;
  using Panel::open;
  explicit CountingPanel(Clip& part) : Panel(part) {}
  explicit CountingPanel(platform::Stage& stage) : Panel(stage) {}
  using Panel::start_closed;
  int opened_n = 0, closed_n = 0, left_n = 0;

 private:
  void opened(Clip&) override { ++opened_n; }
  void closed() override { ++closed_n; }
  void left() override { ++left_n; }
};

class PanelOnStage : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_shared<Clip>(stage.setups(), "screen", 1);
    part = std::make_shared<Clip>(stage.setups(), "part", 1);
    screen->add_child(part);
    stage.show_screen(screen);
  }
  ClipPtr card(const char* name) { return std::make_shared<Clip>(stage.setups(), name, 1); }

  platform::Stage stage;
  ClipPtr screen;
  ClipPtr part;
};

TEST_F(PanelOnStage, APartIsShownAndHiddenInPlaceAndItsScreenLeavingOnlyDropsItsOwn) {
  CountingPanel panel(*part);
  panel.start_closed();
  EXPECT_FALSE(part->visible());
  EXPECT_FALSE(panel.is_open());
  EXPECT_EQ(panel.closed_n, 0) << "the layout's set-up hiding it is no closing";

  panel.open();
  EXPECT_TRUE(part->visible());
  EXPECT_TRUE(panel.is_open());
  EXPECT_EQ(part->parent(), screen.get()) << "still a part of its screen";
  panel.open();
  EXPECT_EQ(panel.opened_n, 2) << "opened again while open";

  panel.leave();
  EXPECT_EQ(panel.left_n, 1);
  EXPECT_TRUE(panel.is_open()) << "the screen takes it away, not the panel";
  panel.close();
  EXPECT_FALSE(part->visible());
  EXPECT_EQ(panel.closed_n, 1);

  // Gone with its screen: nothing to show, hide or tell.
  std::weak_ptr<Clip> gone = part;
  screen->remove_child(part.get());
  part.reset();
  ASSERT_TRUE(gone.expired());
  panel.open();
  panel.close();
  EXPECT_FALSE(panel.is_open());
  EXPECT_EQ(panel.clip(), nullptr);
  EXPECT_EQ(panel.opened_n, 2);
  EXPECT_EQ(panel.closed_n, 1);
}

TEST_F(PanelOnStage, ACardGoesOverEverythingAndANewOneClosesTheOldFirst) {
  auto panel = std::make_unique<CountingPanel>(stage);
  panel->close();
  EXPECT_EQ(panel->closed_n, 0) << "no card, nothing to close";

  ClipPtr first = card("first");
  panel->open(first);
  EXPECT_EQ(first->parent(), &stage.overlay());
  EXPECT_TRUE(panel->is_open());
  EXPECT_EQ(panel->clip(), first.get());
  EXPECT_EQ(stage.screen(), screen.get()) << "the screen stays under it";

  ClipPtr second = card("second");
  panel->open(second);
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(second->parent(), &stage.overlay());
  EXPECT_EQ(panel->closed_n, 1) << "the first card's showing was closed";
  EXPECT_EQ(panel->opened_n, 2);

  // A change of screen leaves it up: it belongs to none.
  stage.show_screen(std::make_shared<Clip>(stage.setups(), "other", 1));
  EXPECT_TRUE(panel->is_open());

  panel.reset();
  EXPECT_EQ(second->parent(), nullptr) << "a panel that goes takes its card with it";
}

// Code of the card's own may be running when it closes (a key's handler, a set-up), so the card
// is let go only once the event is over.
TEST_F(PanelOnStage, ACardClosedDuringAnEventLivesUntilTheEventIsOver) {
  CountingPanel panel(stage);
  ClipPtr shown = card("card");
  std::weak_ptr<Clip> watched = shown;
  panel.open(std::move(shown));
  bool alive_after_close = false;
  stage.deliver([&] {
    panel.close();
    alive_after_close = !watched.expired();
  });
  EXPECT_TRUE(alive_after_close);
  EXPECT_TRUE(watched.expired()) << "let go once the event was over";
  EXPECT_FALSE(panel.is_open());
  EXPECT_EQ(panel.closed_n, 1);
}

}  // namespace
}  // namespace lumisa::state
