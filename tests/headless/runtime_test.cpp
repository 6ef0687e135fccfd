// The runtime around the app: what a restart leaves behind, and the demo advertising
// placeholders it draws.

#include "platform/services/runtime.h"
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "platform/headless/headless_backend.h"
#include "platform/scene/clip.h"
#include "tests/headless/tiny_pack.h"

namespace lumisa::platform {
namespace {

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    pack_ = make_tiny_pack(dir_, error);
    ASSERT_TRUE(pack_) << error;
    backend_ = std::make_unique<HeadlessBackend>(*pack_, trace_);
  }
  void TearDown() override {
    backend_.reset();
    pack_.reset();
    std::filesystem::remove_all(dir_);
  }
  void tick(Runtime& runtime) {
    backend_->wait_until(runtime.next_tick_ms());
    runtime.turn();
  }
  bool traced(std::string_view text) const { return out_.str().find(text) != std::string::npos; }

  const std::filesystem::path dir_ = std::filesystem::path(::testing::TempDir()) /
                                     ("runtime_test_pack_" + std::to_string(getpid()));
  std::unique_ptr<AssetPack> pack_;
  std::ostringstream out_;
  Trace trace_{&out_};
  std::unique_ptr<HeadlessBackend> backend_;  // made once the pack is open
  MemoryStoreProvider stores_{trace_};
};

// Plays the 100 ms sound at every launch.
class PlayingRoot : public AppRoot {
 public:
  explicit PlayingRoot(Services& s) : s_(s) {}
  void launch() override {
    std::string error;
    channel_ = s_.audio.play(s_.audio.sound("_001001", error), 0);
  }
  Channel recitation_channel() override { return channel_; }

 private:
  Services& s_;
  Channel channel_;
};

TEST_F(RuntimeTest, ASoundOfTheOldRunNeverCompletesAChannelOfTheNewOne) {
  RunOptions options;
  options.open_links = false;
  Runtime runtime(
      *backend_, options, [](Services& s) { return std::make_unique<PlayingRoot>(s); }, stores_,
      trace_, *pack_);
  ASSERT_TRUE(runtime.start());
  tick(runtime);  // 33 ms into the first run's sound
  ASSERT_TRUE(runtime.restart());
  // The new run's play has the same channel id as the old one; the old play, had it gone on,
  // would end at 100 ms and complete the new channel 67 ms early.
  const Channel channel = runtime.root().recitation_channel();
  tick(runtime);
  tick(runtime);  // 100 ms
  EXPECT_TRUE(channel.live()) << out_.str();
  EXPECT_FALSE(traced("sound-complete"));
  tick(runtime);  // 133 ms: the new play's own end, 100 ms after the restart
  EXPECT_FALSE(channel.live());
  EXPECT_TRUE(traced("3 sound-complete _001001")) << out_.str();
  EXPECT_EQ(backend_->fake_audio().voices(), 0u);
}

// Asks for a banner and a full-screen advert, as the app does.
class AdvertRoot : public AppRoot {
 public:
  explicit AdvertRoot(Services& s) : s_(s) {}
  void launch() override {
    s_.ads.create_banner_view([this](std::shared_ptr<BannerView> view) {
      banner_ = std::move(view);
      banner_->show();
    });
    full_ = s_.ads.create_interstitial();
    full_->set_handlers({[this] { s_.log.write("dismissed"); }, {}, {}});
    full_->load(s_.ads.build_default_request());
  }
  void show_full() { full_->show(); }

 private:
  Services& s_;
  std::shared_ptr<BannerView> banner_;
  std::shared_ptr<Interstitial> full_;
};

const Node* overlay_child(Runtime& runtime, std::string_view name) {
  for (const auto& child : runtime.stage().overlay().children())
    if (child->name() == name) return child.get();
  return nullptr;
}

TEST_F(RuntimeTest, DemoAdvertsDrawOnTheOverlayAndATapClosesTheFullScreenOne) {
  RunOptions options;
  options.ads = "demo";
  options.open_links = false;
  Runtime runtime(
      *backend_, options, [](Services& s) { return std::make_unique<AdvertRoot>(s); }, stores_,
      trace_, *pack_);
  ASSERT_TRUE(runtime.start());
  EXPECT_EQ(overlay_child(runtime, "demo_banner"), nullptr) << "a banner arrives at a poll";
  runtime.turn();
  const Node* banner = overlay_child(runtime, "demo_banner");
  ASSERT_NE(banner, nullptr);
  const Rect b = banner->stage_bounds();
  EXPECT_DOUBLE_EQ(b.x + b.w / 2, kDesignWidth / 2);
  EXPECT_DOUBLE_EQ(b.y + b.h, kDesignHeight);

  auto& root = static_cast<AdvertRoot&>(runtime.root());
  runtime.stage().deliver([&] { root.show_full(); });
  ASSERT_NE(overlay_child(runtime, "demo_fullscreen"), nullptr);
  for (InputKind kind : {InputKind::Press, InputKind::Release})
    backend_->inject(InputEvent{kind, Point{600, 100}, Key::Other});
  runtime.turn();
  EXPECT_EQ(overlay_child(runtime, "demo_fullscreen"), nullptr);
  runtime.turn();
  EXPECT_TRUE(traced("log dismissed")) << out_.str();
}

// A clip of four states, stopped, that a tap on it sets playing.
class DialRoot : public AppRoot {
 public:
  explicit DialRoot(Services& s) : s_(s) {}
  void launch() override {
    auto screen = std::make_shared<Node>(NodeKind::Group, "screen");
    dial = std::make_shared<Clip>(s_.stage.setups(), "dial", 4);
    dial->set_own_bounds(Rect{0, 0, 100, 100});
    dial->on(EventType::Click, "dial", [this](const PointerEvent&) { dial->play(); });
    screen->add_child(dial);
    s_.stage.show_screen(screen);
    dial->start(1, false);
  }
  Channel recitation_channel() override { return {}; }
  std::shared_ptr<Clip> dial;

 private:
  Services& s_;
};

// Without a script, a tap that starts an animation has its first tick at once rather than on the
// grid (here 10 ms into a tick of 33.3 ms); a tap that starts nothing, and a scripted run, keep
// the grid. Either way the tick is numbered as the grid would have it.
TEST_F(RuntimeTest, ATapThatStartsAnAnimationHasItsFirstTickAtOnce) {
  const struct {
    bool at_once;
    Point tap;
    bool first_step_now;
  } cases[] = {{true, {50, 50}, true}, {true, {400, 400}, false}, {false, {50, 50}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.at_once ? "at once" : "scripted") + " tap at " +
                 std::to_string(c.tap.x));
    RunOptions options;
    options.open_links = false;
    options.tick_at_once_when_input_wakes = c.at_once;
    Runtime runtime(
        *backend_, options, [](Services& s) { return std::make_unique<DialRoot>(s); }, stores_,
        trace_, *pack_);
    ASSERT_TRUE(runtime.start());
    tick(runtime);
    tick(runtime);
    const uint64_t ticks = runtime.tick_count();
    backend_->wait_until(backend_->now_ms() + 10);
    for (InputKind kind : {InputKind::Press, InputKind::Release}) {
      backend_->inject(InputEvent{kind, c.tap, Key::Other});
      runtime.turn(false);
    }
    const double now = backend_->now_ms();
    auto& dial = *static_cast<DialRoot&>(runtime.root()).dial;
    if (c.first_step_now) {
      EXPECT_LE(runtime.next_tick_ms(), now);
      runtime.turn();
      EXPECT_EQ(runtime.tick_count(), ticks + 1);
      EXPECT_EQ(dial.current_state(), 2);
    } else {
      EXPECT_NEAR(runtime.next_tick_ms(), now + kTickMs - 10, 1e-6);
    }
  }
}

}  // namespace
}  // namespace lumisa::platform
