#include "platform/sdl/sdl_backend.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <stdlib.h>
#include <filesystem>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/scene/stage.h"
#include "sdl_test_images.h"

namespace lumisa::platform::sdl {
namespace {

using testing::rgb_at;
using testing::solid_png;
using testing::TempDir;

// The real backend on SDL's offscreen driver: a window with no display. The software renderer
// keeps Mesa out of the process (its GL drivers leave leaks that the sanitizer build would
// report as ours).
class SdlBackendTest : public ::testing::Test {
 protected:
  SdlBackendTest() : dir("backend") {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pack.add_image("red", ImageInfo{solid_png(dir.path(), "red", 40, 20, 0xff0000), 20, 10, 0, 0});
    screen = std::make_shared<Node>(NodeKind::Group, "screen");
    auto p = std::make_shared<Picture>("red");
    p->set_asset("red");
    p->set_own_bounds(pack.image("red")->bounds());
    p->set_position(100, 50);
    screen->add_child(p);
    stage.show_screen(screen);
  }

  std::unique_ptr<SdlBackend> make(const SdlOptions& options) {
    std::string error;
    auto backend = SdlBackend::create(options, pack, trace, error);
    EXPECT_TRUE(backend) << error;
    return backend;
  }

  TempDir dir;
  AssetPack pack;
  Trace trace;
  Stage stage;
  NodePtr screen;
};

TEST_F(SdlBackendTest, WithoutADisplayCreateFailsAndSaysWhy) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // Asked for a display system that has no display; and left to choose, where SDL would fall
  // back on drawing to nowhere.
  for (const char* driver : {"x11", "no-such-system", ""}) {
    SCOPED_TRACE(driver);
    if (*driver)
      setenv("SDL_VIDEODRIVER", driver, 1);
    else
      unsetenv("SDL_VIDEODRIVER");
    std::string error;
    EXPECT_FALSE(SdlBackend::create(SdlOptions{}, pack, trace, error));
    EXPECT_NE(error.find("cannot open a window"), std::string::npos) << error;
    // And what to do instead: a virtual display, or a scripted run with no window.
    EXPECT_NE(error.find("xvfb-run"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless --script"), std::string::npos) << error;
  }
}

TEST_F(SdlBackendTest, ScreenshotsAreTheDesignSizeWhateverTheWindow) {
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    SdlOptions options;
    options.windowed = windowed;
    options.software_renderer = true;
    auto backend = make(options);
    ASSERT_TRUE(backend);
    backend->present(stage);
    const auto file = dir.path() / "shot.png";
    std::string error;
    ASSERT_TRUE(backend->screenshot(stage, file, error)) << error;
    SDL_Surface* shot = IMG_Load(file.c_str());
    ASSERT_TRUE(shot) << IMG_GetError();
    EXPECT_EQ(shot->w, 850);
    EXPECT_EQ(shot->h, 480);
    EXPECT_EQ(rgb_at(shot, 110, 55), 0xff0000u);
    EXPECT_EQ(rgb_at(shot, 5, 5), 0u);
    SDL_FreeSurface(shot);
    EXPECT_FALSE(backend->screenshot(stage, dir.path() / "no-such-folder" / "x.png", error));
  }
}

// Drawing follows the window's size as it is now: after the window changes, the next frame is
// letterboxed into the new size. The red picture covers design units (100, 50) to (120, 60).
TEST_F(SdlBackendTest, EachFrameFitsTheWindowAsItIsNow) {
  SdlOptions options;
  options.windowed = true;
  options.software_renderer = true;
  auto backend = make(options);
  ASSERT_TRUE(backend);
  struct Size {
    int w, h;
    int red_x, red_y;  // the picture's middle, (110, 55), in pixels
    int bar_x, bar_y;  // a point in a bar
  };
  // 1000 x 800: scale 1000/850, bars of 117.6 pixels above and below; 1700 x 600: scale 1.25,
  // bars of 318.75 pixels left and right.
  for (const Size& size : {Size{850, 480, 110, 55, -1, -1}, Size{1000, 800, 129, 182, 500, 50},
                           Size{1700, 600, 456, 69, 100, 300}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    SDL_SetWindowSize(backend->window(), size.w, size.h);
    InputEvent e;
    while (backend->poll_input(e)) {
    }
    backend->present(stage);
    int w = 0, h = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(backend->renderer(), &w, &h), 0);
    EXPECT_EQ(w, size.w);
    EXPECT_EQ(h, size.h);
    SurfacePtr drawn(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
    ASSERT_EQ(SDL_RenderReadPixels(backend->renderer(), nullptr, SDL_PIXELFORMAT_ABGR8888,
                                   drawn->pixels, drawn->pitch),
              0)
        << SDL_GetError();
    EXPECT_EQ(rgb_at(drawn.get(), size.red_x, size.red_y), 0xff0000u);
    if (size.bar_x >= 0) {
      EXPECT_EQ(rgb_at(drawn.get(), size.bar_x, size.bar_y), 0u);
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (its header is not installed with GCC 12 on Debian).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes of the heap in use: the sanitizer's own count in that build, where glibc's allocator is
// not the one handing them out.
int64_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>(m.uordblks + m.hblkhd);
#endif
}

// A child's run presents frames for hours: on the renderer the backend chooses (GL where there
// is a graphics card) and on the software one, the heap stays where the first frames
// left it. The picture moves, so that every frame is drawn anew.
TEST_F(SdlBackendTest, PresentedFramesLeaveTheHeapAsItWas) {
  for (const bool software : {false, true}) {
    SdlOptions options;
    options.windowed = true;
    options.software_renderer = software;
    auto backend = make(options);
    ASSERT_TRUE(backend);
    SCOPED_TRACE(backend->renderer_name());
    Node& red = *screen->children().front();
    const auto present = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        red.set_position(100 + i % 400, 50 + i % 200);
        backend->present(stage);
      }
    };
    present(200);
    const int64_t before = heap_in_use();
    present(2000);
    EXPECT_LT(heap_in_use() - before, 1 << 20)
        << "grown by " << (heap_in_use() - before) << " bytes";
  }
}

// Names that drivers give as GL_RENDERER: Mesa's CPU ones (whatever follows the name), and GPUs,
// one of them with "LLVM" in its name (AMD's compiler) that is no CPU renderer.
TEST(CpuOpenGl, IsToldByTheRendererName) {
  const struct {
    const char* name;
    bool cpu;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa X11 swrast", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl (Mesa Intel(R) Xe Graphics)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_cpu_opengl(c.name), c.cpu) << c.name;
}

// With no graphics card the backend's own choice is the software renderer, as it is when asked.
TEST_F(SdlBackendTest, WithoutAGraphicsCardTheDefaultRendererIsSoftware) {
  std::error_code ec;
  if (std::filesystem::exists("/dev/dri", ec) || std::filesystem::exists("/dev/nvidia0", ec) ||
      std::filesystem::exists("/dev/dxg", ec))
    GTEST_SKIP() << "this machine has a graphics device";
  SdlOptions options;
  options.windowed = true;
  auto backend = make(options);
  ASSERT_TRUE(backend);
  EXPECT_EQ(backend->renderer_name(), "software");
}

TEST_F(SdlBackendTest, InjectedInputArrivesThroughTheWindowMapping) {
  SdlOptions options;
  options.windowed = true;
  options.software_renderer = true;
  options.width = 1000;  // bars above and below: the mapping is not one to one
  options.height = 800;
  auto backend = make(options);
  ASSERT_TRUE(backend);
  const Letterbox box = backend->window_letterbox();
  EXPECT_GT(box.offset_y, 0);

  InputEvent e;
  while (backend->poll_input(e)) {
  }
  const InputEvent sent[] = {{InputKind::Press, {100, 200}, Key::Other},
                             {InputKind::Move, {150.5, 210.25}, Key::Other},
                             {InputKind::Release, {849, 1}, Key::Other},
                             {InputKind::Key, {}, Key::Back},
                             {InputKind::Key, {}, Key::Menu},
                             {InputKind::Quit, {}, Key::Other}};
  for (const InputEvent& in : sent) backend->inject(in);
  std::vector<InputEvent> got;
  while (backend->poll_input(e)) got.push_back(e);
  ASSERT_EQ(got.size(), std::size(sent));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, sent[i].kind);
    EXPECT_EQ(got[i].key, sent[i].key);
    EXPECT_NEAR(got[i].point.x, sent[i].point.x, 0.5 / box.scale + 1e-9);
    EXPECT_NEAR(got[i].point.y, sent[i].point.y, 0.5 / box.scale + 1e-9);
  }
}

TEST_F(SdlBackendTest, WithNoSoundCardItRunsSilentAndSoundsStillEnd) {
  setenv("SDL_AUDIODRIVER", "no-such-card", 1);
  ::testing::internal::CaptureStderr();
  auto backend = make(SdlOptions{true, true, 0, 0, {}, {}});
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(backend);
  EXPECT_TRUE(backend->silent());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  auto sound = std::make_shared<Sound>(Sound{"beep", 30, nullptr});
  backend->audio_device().start(1, sound, 0);
  const double until = backend->now_ms() + 2000;
  std::vector<ChannelId> done;
  while (done.empty() && backend->now_ms() < until) {
    backend->wait_until(backend->now_ms() + 5);
    for (const auto& c : backend->audio_device().take_completions()) done.push_back(c.id);
  }
  EXPECT_EQ(done, std::vector<ChannelId>{1});

  // The loop's sleep with nothing else to wait for ends when the sound does, not later.
  backend->audio_device().start(2, sound, 0);
  const double before = backend->now_ms();
  backend->wait_for_input_until(std::numeric_limits<double>::infinity());
  EXPECT_LT(backend->now_ms() - before, 400) << "woken at the sound's end";
  EXPECT_EQ(backend->audio_device().take_completions().size(), 1u);
}

// A frame is presented only when the picture would differ from the last: the stage changed, an
// image arrived, or the window's size changed. A screenshot still shows what is there now.
TEST_F(SdlBackendTest, PresentsOnlyWhenThePictureWouldDiffer) {
  SdlOptions options;
  options.windowed = true;
  options.software_renderer = true;
  auto backend = make(options);
  ASSERT_TRUE(backend);
  const auto red_at = [&](int x, int y) {
    SurfacePtr drawn(SDL_CreateRGBSurfaceWithFormat(0, 850, 480, 32, SDL_PIXELFORMAT_ABGR8888));
    EXPECT_EQ(SDL_RenderReadPixels(backend->renderer(), nullptr, SDL_PIXELFORMAT_ABGR8888,
                                   drawn->pixels, drawn->pitch),
              0);
    return rgb_at(drawn.get(), x, y) == 0xff0000u;
  };
  for (int i = 0; i < 3; ++i) backend->present(stage);
  EXPECT_EQ(backend->frames_presented(), 1u);
  EXPECT_TRUE(red_at(110, 55));

  screen->children().front()->set_position(300, 200);
  for (int i = 0; i < 3; ++i) backend->present(stage);
  EXPECT_EQ(backend->frames_presented(), 2u) << "moved: one frame";
  EXPECT_TRUE(red_at(310, 205));
  EXPECT_FALSE(red_at(110, 55));

  const auto file = dir.path() / "still.png";
  std::string error;
  ASSERT_TRUE(backend->screenshot(stage, file, error)) << error;
  SDL_Surface* shot = IMG_Load(file.c_str());
  ASSERT_TRUE(shot) << IMG_GetError();
  EXPECT_EQ(rgb_at(shot, 310, 205), 0xff0000u) << "the picture as it is now";
  SDL_FreeSurface(shot);
  backend->present(stage);
  EXPECT_EQ(backend->frames_presented(), 2u);

  double w = 0, h = 0;
  const auto png = solid_png(dir.path(), "blue", 4, 4, 0x0000ff);
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  ASSERT_TRUE(backend->register_image("download", bytes, w, h));
  backend->present(stage);
  EXPECT_EQ(backend->frames_presented(), 3u) << "an image arrived";

  SDL_SetWindowSize(backend->window(), 1000, 800);
  InputEvent e;
  while (backend->poll_input(e)) {
  }
  backend->present(stage);
  backend->present(stage);
  EXPECT_EQ(backend->frames_presented(), 4u) << "the window's size changed";
}

TEST_F(SdlBackendTest, WithASoundCardItIsNotSilent) {
  auto backend = make(SdlOptions{true, true, 0, 0, {}, {}});
  ASSERT_TRUE(backend);
  EXPECT_FALSE(backend->silent());
}

}  // namespace
}  // namespace lumisa::platform::sdl
