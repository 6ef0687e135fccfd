// Whole scripted runs on the headless backend: a tiny pack and a tiny root made here, driven
// through the Runtime and the Driver exactly as `lumisa --headless --script` drives the app.

#include "platform/headless/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/headless/headless_backend.h"
#include "platform/services/runtime.h"
#include "tests/headless/tiny_pack.h"

namespace lumisa::platform {
namespace {

namespace fs = std::filesystem;

// Counts its launches in the store, logs every pointer event that reaches the stage root, plays
// the sound on a click of playBtn, takes the menu key, quits on any other key, and asks for a
// text and an image at launch.
class TestRoot : public AppRoot {
 public:
  explicit TestRoot(Services& s) : s_(s) {}

  // The constructor only stores the services, so the counting, the screen and the GETs start here,
  // once for each root the runtime builds. A restart builds a second root and comes through here
  // again.
  void launch() override {
    LocalStore& store = s_.stores.open("counts");
    // An empty store gives no value, so the first launch counts as 0 + 1 = 1. After a restart on
    // the same store the saved 1 is read back and 2 is written.
    launches_ = static_cast<int>(store.get("launches").value_or(0)) + 1;
    store.set("launches", launches_);
    store.flush();

    screen_ = s_.layouts.make_clip("Screen");
    s_.stage.show_screen(screen_);
    screen_->start();
    for (auto [type, word] : {std::pair{EventType::Press, "press"},
                              {EventType::Move, "move"},
                              {EventType::Release, "release"},
                              {EventType::Click, "click"}}) {
      // The handlers sit on the stage root yet log the name of the object that was hit, as in
      // "press playBtn 120 210", or "-" for an event without a target. The word is copied into the
      // lambda because the lambda outlives the loop.
      s_.stage.root().on(type, std::string("log_") + word, [this, w = std::string(word)](auto& e) {
        s_.log.write(w + " " + (e.target ? e.target->name() : "-") + " " +
                     format_real(e.stage_point.x) + " " + format_real(e.stage_point.y));
      });
    }
    // The button's own handler runs before the root's click logger, so a trace shows
    // sound-stop-all and sound-play ahead of the "log click" line.
    screen_->find("playBtn")->on(EventType::Click, "playCLICK", [this](const PointerEvent&) {
      s_.audio.stop_all();
      std::string error;
      // The channel is kept because both the "playing" field and recitation_channel read it later.
      // A new click replaces it after stopping what was playing.
      channel_ = s_.audio.play(s_.audio.sound("_001001", error), 0);
      channel_.on_complete([this] { s_.log.write("verse done"); });
    });
    // Menu and other are marked as handled; back is left alone, and the restart test relies on
    // that to end the app.
    s_.keys.add("onKeyDown1", [this](KeyEvent& key) {
      if (key.key == Key::Menu) {
        s_.log.write("menu");
        key.handled = true;
      } else if (key.key == Key::Other) {
        // Stands for the exit button: asking twice still ends the app once.
        s_.application.quit();
        s_.application.quit();
        key.handled = true;
      }
    });
    // The transfers are members because destroying one stops its callbacks. If the results were
    // dropped here, neither GET would log anything.
    text_ = s_.http.get_text("http://127.0.0.1/drive/1.txt", callbacks("text"));
    image_ = s_.http.get_image("http://127.0.0.1/drive/1.jpg", callbacks("image"));
  }

  // Returning nullopt for an unknown name is what makes the script's field command stop with "no
  // field named".
  std::optional<std::string> field_value(std::string_view name) override {
    if (name == "launches") return std::to_string(launches_);
    if (name == "playing") return channel_.live() ? "true" : "false";
    return std::nullopt;
  }
  // Gift 0 is the middle of playBtn, gift 1 lies outside the stage, and other indexes have no
  // point. That covers one tap that works and two different faults.
  std::optional<Point> gift_point(int index) override {
    if (index == 0) return Point{120, 210};
    if (index == 1) return Point{900, 10};
    return std::nullopt;
  }
  // The script's finish command waits for this channel. Before a click on playBtn it is a default
  // Channel, which is not live, so finish is over after one tick.
  Channel recitation_channel() override { return channel_; }

 private:
  // The tag is copied into the three lambdas, since they are called long after this returns. It
  // starts the logged text, as in "text progress 2 11" or "image failed scripted failure".
  HttpCallbacks callbacks(std::string tag) {
    HttpCallbacks cb;
    cb.on_progress = [this, tag](uint64_t r, uint64_t t) {
      s_.log.write(tag + " progress " + std::to_string(r) + " " + std::to_string(t));
    };
    cb.on_complete = [this, tag](std::vector<uint8_t> body) {
      s_.log.write(tag + " " + std::string(body.begin(), body.end()));
    };
    cb.on_failure = [this, tag](std::string reason) { s_.log.write(tag + " failed " + reason); };
    return cb;
  }

  Services& s_;
  int launches_ = 0;
  ClipPtr screen_;
  Channel channel_;
  TransferPtr text_, image_;
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised case is NAME/PARAM: one folder, not a folder in a folder that TearDown
    // would leave behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::path(::testing::TempDir()) / ("driver_test_" + name);
    std::string error;
    pack_ = make_tiny_pack(dir_, error);
    ASSERT_TRUE(pack_) << error;
    std::ofstream(dir_ / "answer.txt") << "hello promo";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `script` from a fresh launch; the trace goes to lines_.
  int run(const std::string& script_text) {
    std::ostringstream out;
    Trace trace(&out);
    HeadlessBackend backend(*pack_, trace);
    MemoryStoreProvider stores(trace);
    RunOptions options;
    options.open_links = false;
    // The runtime is declared after the trace, backend and stores it is given, so it is destroyed
    // before them. Keep that order when adding locals.
    Runtime runtime(
        backend, options, [](Services& s) { return std::make_unique<TestRoot>(s); }, stores, trace,
        *pack_);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns int.
    EXPECT_TRUE(runtime.start());
    ScriptFault fault;
    // Passing dir_ lets a script name answer.txt without a path.
    const auto script = parse_script(script_text, dir_, fault);
    EXPECT_TRUE(script) << fault.describe();
    // The -1 differs from both statuses the tests expect, 0 and 2, so a script that does not parse
    // also fails the caller's check.
    if (!script) return -1;
    const int status = Driver(runtime, backend, trace, &backend).run(*script).status;
    lines_.clear();
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
    return status;
  }

  std::string trace_text() const {
    std::string all;
    for (const auto& l : lines_) all += l + "\n";
    return all;
  }

  // Each of `expected` appears in the trace, in this order (other lines may come between).
  void expect_in_order(const std::vector<std::string>& expected) const {
    // The position only moves forward and steps past each match, so one trace line cannot satisfy
    // two expectations. The restart test lists "2 quit" twice and therefore needs two such lines.
    size_t at = 0;
    for (const auto& want : expected) {
      while (at < lines_.size() && lines_[at] != want) ++at;
      // A failed ASSERT leaves only this helper; the rest of the calling test still runs.
      ASSERT_LT(at, lines_.size()) << "missing, or out of order: " << want << "\ntrace:\n"
                                   << trace_text();
      ++at;
    }
  }
  bool has_line(std::string_view prefix) const {
    for (const auto& l : lines_)
      if (l.starts_with(prefix)) return true;
    return false;
  }

  fs::path dir_;
  std::unique_ptr<AssetPack> pack_;
  std::vector<std::string> lines_;
};

// The number before a trace line is the count of ticks so far. At 30 ticks a second the third
// falls at 100 ms, just when the sound ends, so its completion is still stamped 2.
TEST_F(DriverTest, TapByNameClicksWithoutMovesAndFinishWaitsForTheRecitation) {
  EXPECT_EQ(run("tap playBtn\nwait 1\nfield playing\nfinish\nfield playing\n"), 0);
  expect_in_order({
      "0 store-write counts launches 1",
      "0 http-get http://127.0.0.1/drive/1.txt",
      "0 log press playBtn 120 210",
      "0 log release playBtn 120 210",
      "0 sound-stop-all",
      "0 sound-play _001001 0",
      "0 log click playBtn 120 210",
      "1 field playing true",
      // 100 ms end at the third tick's time; the completion comes in that turn, before its tick.
      "2 sound-complete _001001",
      "2 log verse done",
      // ... then that tick, then one more.
      "4 field playing false",
  });
  EXPECT_FALSE(has_line("0 log move")) << trace_text();
}

TEST_F(DriverTest, DragMovesEvenlyAndPointAndGiftTargetsReachWhatIsThere) {
  // The opening finish has nothing to wait for and costs one tick, hence the stamps of 1. The drag
  // covers 38 - 2 = 36 in 4 moves, so x grows by 9: 11, 20, 29, 38. Press and release both land on
  // bg, which makes a click as well.
  EXPECT_EQ(run("finish\ndrag 2 10 38 10 4\ntap gift 0\nscreenshot shot.png\n"), 0);
  expect_in_order({
      "1 log press bg 2 10",
      "1 log move bg 11 10",
      "1 log move bg 20 10",
      "1 log move bg 29 10",
      "1 log move bg 38 10",
      "1 log release bg 38 10",
      "1 log click bg 38 10",
      "1 log press playBtn 120 210",
      "1 sound-play _001001 0",
      "1 log screenshot skipped on the headless backend",
  });
  EXPECT_FALSE(fs::exists("shot.png"));
}

TEST_F(DriverTest, DumpListsVisibleObjectsBackToFrontWithStagePositions) {
  EXPECT_EQ(run("dump\n"), 0);
  std::vector<std::string> nodes;
  for (const auto& l : lines_)
    if (l.starts_with("0 node ")) nodes.push_back(l);
  // Hidden objects and markers are not listed; a group gives its name to the path only.
  EXPECT_EQ(nodes, (std::vector<std::string>{"0 node bg picture Dot 0 0",
                                             "0 node playBtn button Dot 100 200",
                                             "0 node strip/far button Dot 1000 100"}));
}

TEST_F(DriverTest, RestartEndsAsQuittingDoesAndKeepsTheMemoryStore) {
  // The store provider outlives the restart, so the second launch reads 1 and writes 2. The final
  // wait 1 must not run, or the last line would not stay at tick 2.
  EXPECT_EQ(run("field launches\nwait 2\nrestart\nfield launches\nkey menu\nkey back\nwait 1\n"),
            0);
  expect_in_order({
      "0 field launches 1",
      "2 quit",
      // The trace's clock goes on across the restart.
      "2 store-write counts launches 2",
      "2 field launches 2",
      "2 log menu",
      "2 quit",
  });
  // An unhandled back key ends the app, and the script with it.
  EXPECT_EQ(lines_.back(), "2 quit");
}

TEST_F(DriverTest, TheAppQuittingEndsTheScriptWithOneQuitLine) {
  // The closing "field nope" is a tripwire: had the script gone on after the quit, it would have
  // ended with status 2 and an error line.
  EXPECT_EQ(run("wait 1\nkey other\nwait 3\nfield nope\n"), 0);
  EXPECT_EQ(lines_.back(), "1 quit") << trace_text();
  EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "1 quit"), 1);
}

TEST_F(DriverTest, NetRulesAnswerPendingGetsWithProgressThenCompletionOrFail) {
  // The rules come after two ticks, when both GETs are already waiting. The 11 bytes arrive in
  // quarters rounded down: 11/4 = 2, 22/4 = 5, 33/4 = 8, then 11. The body is logged on the same
  // tick as the last progress.
  EXPECT_EQ(run("wait 2\nnet drive/1.txt answer.txt\nnet 1.jpg fail\nwait 5\n"), 0);
  EXPECT_FALSE(has_line("1 log")) << "no rule yet: both GETs stay pending\n" << trace_text();
  expect_in_order({
      "2 log text progress 2 11",
      "2 log image failed scripted failure",
      "3 log text progress 5 11",
      "4 log text progress 8 11",
      "5 log text progress 11 11",
      "5 log text hello promo",
  });
}

struct RuntimeFault {
  const char* script;
  const char* error;
};

class DriverFaultTest : public DriverTest, public ::testing::WithParamInterface<RuntimeFault> {};

TEST_P(DriverFaultTest, StopsTheRunWithAnErrorLineAndStatus2) {
  const RuntimeFault& c = GetParam();
  EXPECT_EQ(run(c.script), 2);
  ASSERT_FALSE(lines_.empty());
  EXPECT_EQ(lines_.back(), c.error) << trace_text();
}

// A name is turned into the middle of its object: strip/far is dumped at 1000 100 and pressed at
// 1020 110. An object can therefore be listed as visible and still be out of reach.
INSTANTIATE_TEST_SUITE_P(
    Faults, DriverFaultTest,
    ::testing::Values(
        RuntimeFault{"tap nothere\n",
                     "0 error line 1: tap: no visible object \"nothere\" on the screen"},
        RuntimeFault{"wait 1\ntap hiddenBtn\n",
                     "1 error line 2: tap: no visible object \"hiddenBtn\" on the screen"},
        RuntimeFault{"press strip/far\n",
                     "0 error line 1: press: \"strip/far\" is at 1020 110, outside the stage"},
        RuntimeFault{"tap position0\n",
                     "0 error line 1: tap: \"position0\" has no artwork to touch"},
        RuntimeFault{"tap gift 1\n", "0 error line 1: tap: gift 1 is at 900 10, outside the stage"},
        RuntimeFault{"release gift 7\n", "0 error line 1: release: there is no gift 7"},
        RuntimeFault{"field nope\n", "0 error line 1: field: no field named \"nope\""}));

}  // namespace
}  // namespace lumisa::platform
