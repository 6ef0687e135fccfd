// The back and menu keys: the app takes both from the platform on every screen and stops them
// from reaching any other key handler; only on the index do they do something (open the exit
// panel).

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/keys.h"
#include "tests/index/index_fixture.h"
#include "tests/support/app_fixture.h"

namespace lumisa::testing {
namespace {

using platform::Key;

// Checks key handling first on a bare list of handlers, then in whole runs of the app. The app
// tests go to a screen, inject a key, run a turn or tick so that it is delivered, and read the
// result from the nodes, the quit request and the trace. Where the trace is read, it is drained
// just before the keys, so a line found afterwards comes from them. One test runs on a temporary
// pack whose index has two states, where opening the panel takes two keys.
TEST(KeyHandlers, AHandlerThatStopsAKeyKeepsItFromTheHandlersAfterIt) {
  platform::KeyHandlers keys;
  std::vector<std::string> ran;
  keys.add("first", [&](platform::KeyEvent&) { ran.push_back("first"); });
  // It stops Back only, so one list shows both outcomes: Back runs first and stopper and dispatch
  // gives true; Other runs all three in the order they were added and, with nobody setting
  // handled, gives false.
  keys.add("stopper", [&](platform::KeyEvent& e) {
    ran.push_back("stopper");
    if (e.key == Key::Back) {
      e.handled = true;
      e.stop_propagation();
    }
  });
  keys.add("last", [&](platform::KeyEvent&) { ran.push_back("last"); });
  EXPECT_TRUE(keys.dispatch(Key::Back));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "stopper"}));
  ran.clear();
  EXPECT_FALSE(keys.dispatch(Key::Other));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "stopper", "last"}));
}

enum class Where { Title, Help, Surah };

struct ScreenCase {
  Where where;
  const char* control;  // a control that shows the screen is still there
};

class KeysElsewhereTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(KeysElsewhereTest, BackAndMenuDoNothingAndTheAppGoesOn) {
  AppFixture app;
  if (GetParam().where == Where::Help) app.tap("HELP_B");
  if (GetParam().where == Where::Surah) app.enter(112, 1);
  EXPECT_EQ(app.state().back_key_ignored, 1);
  bool later_handler_saw_it = false;
  app.stage().deliver([&] {
    // Handlers run in the order they were added, so the probe, added once the screen is up, comes
    // after the app's own. It sees Back or Menu only if none of those stopped the key.
    app.services().keys.add("probe", [&](platform::KeyEvent& e) {
      if (e.key != Key::Other) later_handler_saw_it = true;
    });
  });
  app.take_trace();
  for (Key key : {Key::Back, Key::Menu, Key::Back}) {
    app.inject_key(key);
    app.turns(1);
  }
  EXPECT_FALSE(app.quit_requested());
  EXPECT_FALSE(later_handler_saw_it) << "the key reached a handler after onKeyDown1";
  const auto lines = app.take_trace();
  EXPECT_FALSE(AppFixture::contains(lines, "sound-stop-all"));
  EXPECT_TRUE(AppFixture::starting_with(lines, "enter ").empty());
  EXPECT_NE(app.control(GetParam().control), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, KeysElsewhereTest,
                         ::testing::Values(ScreenCase{Where::Title, "button_Start"},
                                           ScreenCase{Where::Help, "button_Return4"},
                                           ScreenCase{Where::Surah, "button_Return3"}));

class KeysOnIndexTest : public ::testing::TestWithParam<Key> {};

TEST_P(KeysOnIndexTest, OpensTheExitPanelOnceAndIsStillTakenWhileItIsOpen) {
  IndexApp app;
  app.to_index();
  app.ticks(1);
  platform::Node* panel = app.control("ExitClipe");
  ASSERT_NE(panel, nullptr);
  ASSERT_FALSE(panel->visible());
  app.take_trace();
  app.inject_key(GetParam());
  app.ticks(1);
  EXPECT_TRUE(panel->visible());
  auto lines = app.take_trace();
  EXPECT_TRUE(IndexApp::contains(lines, "sound-stop-all"));
  // The opening path leaves this line when the run has no ad. It and sound-stop-all mark one
  // opening, and the second half of the test checks that neither comes again.
  EXPECT_TRUE(IndexApp::contains(lines, "log  no ad present to change visibility of!"));
  auto* boy = dynamic_cast<platform::Clip*>(panel->find("boyMovie"));
  ASSERT_NE(boy, nullptr);
  EXPECT_TRUE(boy->playing());

  // Open already: nothing changes, and the platform still does not get the key.
  for (Key key : {Key::Back, Key::Menu}) {
    app.inject_key(key);
    app.ticks(1);
  }
  lines = app.take_trace();
  EXPECT_FALSE(IndexApp::contains(lines, "sound-stop-all"));
  EXPECT_TRUE(IndexApp::starting_with(lines, "log ").empty());
  EXPECT_TRUE(panel->visible());
  EXPECT_FALSE(app.quit_requested());
}

INSTANTIATE_TEST_SUITE_P(BackAndMenu, KeysOnIndexTest, ::testing::Values(Key::Back, Key::Menu));

// A copy of the pack whose index screen has a second state, labelled EXitPanel, after its own:
// the layouts may put the label on a state the index leads to rather than on its own.
class PackWithExitPanelState {
 public:
  // The layouts are truly copied because IndexScreen.json is rewritten below; through a link the
  // edit would land in the shared test pack. The other directories are left as they are, so links
  // are enough.
  PackWithExitPanelState() {
    namespace fs = std::filesystem;
    const fs::path from = LUMISA_TEST_PACK;
    // The process id keeps test processes running side by side apart. Within one process the path
    // is the same each time, so only one of these objects may live at once.
    dir_ = fs::temp_directory_path() / ("lumisa-exit-state-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(from)) {
      if (entry.path().filename() == "layouts")
        fs::copy(entry.path(), dir_ / "layouts", fs::copy_options::recursive);
      else if (entry.is_directory())
        fs::create_directory_symlink(entry.path(), dir_ / entry.path().filename());
      else
        fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
    const fs::path file = dir_ / "layouts" / "IndexScreen.json";
    nlohmann::json layout = nlohmann::json::parse(std::ifstream(file));
    layout["states"] = 2;
    layout["labels"] = {{"index", 1}, {"EXitPanel", 2}};
    std::ofstream(file) << layout.dump(1);
  }
  ~PackWithExitPanelState() {
    // With an error code a failed removal does not throw out of the destructor. The links are
    // removed as links; the directories they point to stay.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

TEST(Keys, OffTheExitPanelStateTheFirstKeyGoesThereAndStopsTheSoundsTheNextOpensThePanel) {
  // Declared before the app so that it is destroyed after it: the directory stays for as long as
  // the app may read from it.
  PackWithExitPanelState pack;
  AppFixture app(1, pack.dir());
  app.tap("button_Start");
  app.turns(2);
  auto* index = dynamic_cast<platform::Clip*>(app.stage().screen());
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->current_state(), 1);
  platform::Node* panel = app.control("ExitClipe");
  ASSERT_NE(panel, nullptr);
  app.take_trace();
  app.inject_key(Key::Back);
  app.turns(1);
  EXPECT_EQ(index->current_state(), 2);
  EXPECT_FALSE(index->playing());
  EXPECT_TRUE(AppFixture::contains(app.take_trace(), "sound-stop-all"));
  EXPECT_FALSE(panel->visible()) << "the first key only moves to the panel's state";
  app.inject_key(Key::Menu);
  app.turns(1);
  EXPECT_TRUE(panel->visible());
  EXPECT_FALSE(app.quit_requested());
}

TEST(Keys, AnotherKeyIsLeftAloneAndNeverOpensThePanel) {
  IndexApp app;
  app.to_index();
  app.ticks(1);
  app.inject_key(Key::Other);
  app.ticks(1);
  EXPECT_FALSE(app.control("ExitClipe")->visible());
  EXPECT_FALSE(app.quit_requested());
}

}  // namespace
}  // namespace lumisa::testing
