// The exit panel of the whole app on the real backend (libcurl, SDL_image) against a loopback
// HTTP server: the six files, a 404 and a 500, a slow body with its progress, a stalled
// connection, bodies over the caps, bytes that are no image, an image over the pixel cap, and no
// server at all.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/base/trace.h"
#include "platform/scene/text_field.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services/runtime.h"
#include "platform/storage/store.h"
#include "shell/root.h"
#include "tests/sdl/http_test_server.h"
#include "tests/sdl/sdl_test_images.h"

namespace lumisa::platform::sdl::testing {
namespace {

using Clock = std::chrono::steady_clock;
// Compared whole with the panel's text, so it has to match the app's wording to the letter.
const std::string kErrorText =
    "There has been an error loading the image. The server may be busy. Refresh the page and try "
    "again.";

// A file that can't be opened gives an empty string, not an error, so a wrong path surfaces later
// as an empty body.
std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The other fields keep their defaults: the whole body at once, with its length announced. Tests
// that need a slow or stalled answer change the returned copy.
Response answer(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

std::string sample(const std::string& name) {
  return read_file(std::filesystem::path(LUMISA_PROMO_SAMPLE) / "drive" / name);
}

// Runs the whole app, from asset pack to shell root, against the loopback server. The app advances
// only when a test turns the runtime, while the server answers on its own threads.
class PanelOnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the backend is created, because SDL looks at these when it starts its subsystems.
    // No display or sound device is needed then.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    pack_ = AssetPack::open(LUMISA_TEST_PACK, error);
    ASSERT_NE(pack_, nullptr) << error;
    trace_.set_output(&out_);
    SdlOptions sdl;
    sdl.windowed = true;
    sdl.software_renderer = true;
    backend_ = SdlBackend::create(sdl, *pack_, trace_, error);
    // Skipping leaves SetUp with no runtime built. TearDown still runs, and resetting the empty
    // pointers does nothing.
    if (!backend_) GTEST_SKIP() << "no SDL video: " << error;
    stores_ = std::make_unique<MemoryStoreProvider>(trace_);
    RunOptions options;
    options.open_links = false;
    // The virtual call reaches a derived fixture's override because SetUp runs on a fully
    // constructed object; in the constructor it would not.
    options.settings.promo_base = promo_base();
    runtime_ = std::make_unique<Runtime>(
        *backend_, options,
        [this](Services& services) {
          auto root = std::make_unique<shell::Root>(services);
          // A bare pointer to a root whose ownership goes to the caller through the return value,
          // so it must not be used once the runtime is gone.
          root_ = root.get();
          return root;
        },
        *stores_, trace_, *pack_);
    ASSERT_TRUE(runtime_->start());
  }
  void TearDown() override {
    // The runtime was built on a reference to the backend, so it has to go first.
    runtime_.reset();
    backend_.reset();
  }

  virtual std::string promo_base() { return server_.url("/promo/"); }
  void route(const std::string& file, Response r) { server_.route("/promo/drive/" + file, r); }
  void turn() {
    runtime_->turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Turns the loop until `done` holds or `seconds` have passed; whether it held.
  template <typename Done>
  bool turn_until(Done done, double seconds = 5) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      if (done()) return true;
      turn();
    }
    // Asks once more after the deadline, so a condition met during the last turn still counts.
    return done();
  }
  void turn_for(double seconds) {
    turn_until([] { return false; }, seconds);
  }
  // The control must exist on the current screen, as the result of find is used unchecked. The
  // bounds are read once, so the release lands where the press did even if the press moves the
  // control, and each event gets a turn of its own.
  void tap(const std::string& control) {
    const Rect r = runtime_->stage().screen()->find(control)->stage_bounds();
    for (InputKind kind : {InputKind::Press, InputKind::Release}) {
      InputEvent e;
      e.kind = kind;
      e.point = {r.x + r.w / 2, r.y + r.h / 2};
      backend_->inject(e);
      runtime_->turn(false);
    }
  }
  // A failed ASSERT here leaves only this helper, not the test that called it, so the test goes on
  // and fails at its own later checks.
  void to_index() {
    ASSERT_TRUE(turn_until([&] { return runtime_->tick_count() >= 2; }));
    tap("button_Start");
    ASSERT_TRUE(turn_until([&] { return panel() && panel()->find("infoBox"); }));
  }
  Node* panel() {
    Node* screen = runtime_->stage().screen();
    return screen ? screen->find("ExitClipe") : nullptr;
  }
  Node* in_panel(const std::string& name) { return panel() ? panel()->find(name) : nullptr; }
  std::string text(const std::string& name) {
    auto* f = dynamic_cast<TextField*>(in_panel(name));
    return f ? f->plain_text() : "<none>";
  }
  bool placed(int k) { return in_panel("image" + std::to_string(k) + "Ax") != nullptr; }
  // Counts requests answered with an error too, so a total of six also rules out automatic
  // retries.
  int requests() { return static_cast<int>(server_.request_heads().size()); }

  // Declared first, so it is destroyed after everything that connects to it; its port is also
  // needed while SetUp builds the address.
  TestHttpServer server_;
  std::unique_ptr<AssetPack> pack_;
  std::ostringstream out_;
  Trace trace_;
  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<StoreProvider> stores_;
  std::unique_ptr<Runtime> runtime_;
  shell::Root* root_ = nullptr;
};

TEST_F(PanelOnServer, TheSixFilesFillTheThreeSlots) {
  for (int k = 1; k <= 3; ++k) {
    const std::string n = std::to_string(k);
    route(n + ".txt", answer(200, sample(n + ".txt")));
    route(n + ".jpg", answer(200, sample(n + ".jpg")));
  }
  to_index();
  ASSERT_TRUE(turn_until([&] { return placed(1) && placed(2) && placed(3); }));
  // The texts arrive in any order, images among them.
  EXPECT_TRUE(turn_until([&] {
    return text("textA1") == "https://lumisa.example/1" &&
           text("textA2") == "https://lumisa.example/2" &&
           text("textA3") == "https://lumisa.example/3";
  })) << text("textA1")
      << " | " << text("textA2") << " | " << text("textA3");
  EXPECT_FALSE(in_panel("infoBox")->visible());
  EXPECT_EQ(requests(), 6);
  const std::string trace = out_.str();
  for (const char* file : {"1.txt", "2.txt", "3.txt", "1.jpg", "2.jpg", "3.jpg"})
    EXPECT_NE(trace.find("http-get " + server_.url("/promo/drive/") + file), std::string::npos)
        << file;
  // Stretched over the placeholder's box: 300 x 180 pixels into the slot.
  const Rect box = in_panel("demo2Ax")->own_bounds();
  EXPECT_EQ(in_panel("image2Ax")->own_bounds().w, box.w);
  EXPECT_EQ(in_panel("image2Ax")->own_bounds().h, box.h);
}

TEST_F(PanelOnServer, ASlowBodyShowsItsProgressAndAStalledOneChangesNothing) {
  Response slow = answer(200, sample("1.jpg"));
  // Pieces of 1 KiB with 25 ms between them stretch the body over many turns, so that intermediate
  // progress can be seen.
  slow.piece = 1024;
  slow.pause_ms = 25;
  route("1.jpg", slow);
  Response stall = answer(200, std::string(4096, 'x'));
  // The headers go out and announce 4096 bytes, but no body byte follows.
  stall.hang_after = 0;
  route("2.jpg", stall);
  route("3.jpg", stall);
  to_index();
  // Collects the text of each turn; as a set it counts a repeated message once, so the check below
  // needs two different midway figures.
  std::set<std::string> seen;
  ASSERT_TRUE(turn_until([&] {
    seen.insert(text("infoBox"));
    return placed(1);
  }));
  // Whole kilobytes with the remainder dropped, as the message has it: 1500 bytes would be 1 KB.
  const std::string total = std::to_string(sample("1.jpg").size() / 1024);
  int midway = 0;
  for (const auto& t : seen)
    if (t.rfind("Loading: ", 0) == 0 && t.find(" KB of " + total + " KB.") != std::string::npos &&
        t != "Loading: " + total + " KB of " + total + " KB.")
      ++midway;
  EXPECT_GE(midway, 2) << "progress while the body came in";
  EXPECT_FALSE(in_panel("infoBox")->visible());
  turn_for(0.2);
  EXPECT_FALSE(placed(2));
  EXPECT_FALSE(placed(3));
  // Leaving the index ends the stalled transfers: the server sees the client hang up.
  tap("button_Return");
  // One hang-up for each of the two stalled slots; the slow answer ran to its end and isn't
  // counted.
  EXPECT_TRUE(turn_until([&] { return server_.client_hangups() >= 2; }));
}

TEST_F(PanelOnServer, NotFoundOverTheCapsNoImageAndTooManyPixelsAllFail) {
  TempDir dir("panel-server");
  route("1.jpg", answer(404, "gone"));
  route("2.jpg", answer(200, "these bytes are no picture at all"));
  // In area this is just 4098 pixels, far fewer than the 300 x 180 sample that loads, so the width
  // is what gets it refused.
  route("3.jpg", answer(200, read_file(solid_png(dir.path(), "wide", 2049, 2, 0xff8800))));
  route("1.txt", answer(500, "https://127.0.0.1/server-error"));
  // 65537 bytes, one more than 64 KiB.
  route("2.txt", answer(200, std::string(64 * 1024 + 1, 'a')));
  // The script element goes together with its content, while the bold element loses only its tags,
  // which leaves "safe".
  route("3.txt", answer(200, "<script>https://127.0.0.1/x</script><b>safe</b>"));
  to_index();
  ASSERT_TRUE(turn_until([&] { return text("textA3") == "safe"; }));
  // Slot 3's text is the one success to wait for; the failures may come later, so the loop runs on
  // before they are checked.
  turn_for(0.4);
  EXPECT_EQ(requests(), 6);
  for (int k = 1; k <= 3; ++k) EXPECT_FALSE(placed(k)) << k;
  EXPECT_EQ(text("infoBox"), kErrorText);
  EXPECT_EQ(text("textA1"), "");
  EXPECT_EQ(text("textA2"), "");
}

TEST_F(PanelOnServer, AnImageOverTwoMegabytesFailsAndOneRetryIsOffered) {
  route("1.jpg", answer(200, std::string(2 * 1024 * 1024 + 1, 'j')));
  // The other two never end, so the error text can only be slot 1's.
  Response stall = answer(200, std::string(4096, 'x'));
  stall.hang_after = 0;
  route("2.jpg", stall);
  route("3.jpg", stall);
  to_index();
  ASSERT_TRUE(turn_until([&] { return text("infoBox") == kErrorText; }));
  Node* arrow = in_panel("btnLoad1Ax");
  ASSERT_TRUE(arrow->visible());
  // The server looks the route up anew for each request, so replacing it now makes the retry
  // succeed.
  route("1.jpg", answer(200, sample("1.jpg")));
  // The arrow belongs to the panel, which has to be showing before a tap can reach it.
  tap("exit_btn");
  ASSERT_TRUE(panel()->visible());
  const Rect r = arrow->stage_bounds();
  // Taken before the tap, since the tap may change what lies at that point; it serves only the
  // failure message.
  const Node* hit = runtime_->stage().hit_test({r.x + r.w / 2, r.y + r.h / 2});
  tap("btnLoad1Ax");
  EXPECT_FALSE(arrow->visible()) << "the arrow's centre hits " << (hit ? hit->name() : "nothing")
                                 << " " << (hit ? hit->asset() : "");
  EXPECT_TRUE(turn_until([&] { return placed(1); }));
}

// Nothing listens on port 1 of the loopback address: every connection is refused.
class PanelServerDown : public PanelOnServer {
 protected:
  std::string promo_base() override { return "http://127.0.0.1:1/promo/"; }
};

TEST_F(PanelServerDown, EverySlotFailsAndTheButtonsStillWork) {
  to_index();
  ASSERT_TRUE(turn_until([&] { return text("infoBox") == kErrorText; }));
  turn_for(0.2);
  for (int k = 1; k <= 3; ++k) EXPECT_FALSE(placed(k)) << k;
  EXPECT_EQ(text("textA1"), "");
  tap("exit_btn");
  EXPECT_TRUE(panel()->visible());
  tap("button_No");
  EXPECT_FALSE(panel()->visible());
}

}  // namespace
}  // namespace lumisa::platform::sdl::testing
