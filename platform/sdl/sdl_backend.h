#pragma once

// The real backend: an SDL2 window and renderer, mouse, touch and keys, the sound card, libcurl.
//
//   std::string error;
//   auto backend = SdlBackend::create(SdlOptions{}, pack, trace, error);
//   if (!backend) { std::cerr << "lumisa: " << error << '\n'; return 1; }
//
// or in two steps, as the app starts: open_window() opens the window and presents a first (black)
// frame at once, needing no pack; use_pack() then makes what draws and plays the pack's assets and
// opens the sound card. Nothing else may be called in between.
//
// create() opens the window full screen (the desktop's own mode; the window is made at the
// desktop's size, so it covers the display even where no window manager grants full screen)
// unless `windowed` asks for a resizable 850 x 480 window (or `width` x `height` when they are
// set). The 850 x 480 design is letterboxed into the renderer's output as it is at each frame:
// uniform scale, centred, black bars. `icon_png` becomes the window's icon. Pointer input (mouse
// and touch) and inject() go through the same mapping back to design units. Escape and AC Back are
// Key::Back, Menu and Application are Key::Menu, other keys Key::Other; closing the window is
// InputKind::Quit.
//
// The renderer is accelerated where the system has a graphics card, else software (where the only
// OpenGL runs on the CPU, it is slower than SDL's software renderer and holds more memory);
// `software_renderer` forces software (benchmarks compare like with like). With no display create()
// fails and says so in `error`, naming xvfb-run and --headless --script. With no sound card (or
// SDL_AUDIODRIVER naming none that works) the app runs silent: one line on stderr, and sounds still
// take their real time and complete. SDL_AUDIODRIVER=disk plays into SDL_DISKAUDIOFILE.
//
// The backend owns SDL: make one at a time, and destroy it before making another.
//
// With LUMISA_PRESENT_LOG=FILE in the environment every present appends its CLOCK_MONOTONIC time
// in milliseconds to FILE, one a line: the start-up benchmark times frames by it.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "platform/audio/sound_decoder.h"
#include "platform/base/trace.h"
#include "platform/scene/frame_gate.h"
#include "platform/sdl/curl_http_client.h"
#include "platform/sdl/input_mapping.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/stage_renderer.h"
#include "platform/services/backend.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::platform::sdl {

struct SdlOptions {
  bool windowed = false;
  bool software_renderer = false;
  int width = 0, height = 0;                // windowed size in pixels; 0 for 850 x 480
  std::span<const unsigned char> icon_png;  // the window's icon; none when empty
  // Called once SDL's video is set up, before the window is made: work of the start that would
  // slow that set-up down (libX11 reads its tables under locks while another thread runs) begins
  // there.
  std::function<void()> on_video_ready;
};

// True for the name (GL_RENDERER) of an OpenGL that draws on the CPU: Mesa's llvmpipe,
// softpipe and swrast, whatever the versions after the name.
bool is_cpu_opengl(std::string_view gl_renderer);

// F11, or Alt with Return: the desktop's keys that switch between full screen and a window. The
// backend takes them itself; the app never sees them.
bool toggles_full_screen(const SDL_Event& e);

class SdlBackend : public Backend {
 public:
  static std::unique_ptr<SdlBackend> create(const SdlOptions& options, const AssetPack& pack,
                                            Trace& trace, std::string& error);
  static std::unique_ptr<SdlBackend> open_window(const SdlOptions& options, Trace& trace,
                                                 std::string& error);
  void use_pack(const AssetPack& pack);
  // Decodes the pictures `stage` shows now, as drawing it would, without drawing it: the first
  // screen's pictures are decoded while other start-up work finishes.
  void prefetch(const Stage& stage);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool poll_input(InputEvent& event) override;
  void inject(const InputEvent& event) override;
  double now_ms() const override;
  void wait_until(double ms) override;
  // On a display: SDL's own wait for events, which a sound's end joins as an event of ours. With
  // no display to send input (the offscreen and dummy drivers): a wait for a sound's end alone.
  void wait_for_input_until(double ms) override;
  // Draws and presents a frame only when the picture would differ from the last one presented
  // (platform/scene/frame_gate.h), the output's size changed, or the window lost what it showed.
  void present(const Stage& stage) override;
  // Draws and presents whether or not anything changed (benchmarks of drawing).
  void draw_frame(const Stage& stage);
  uint64_t frames_presented() const { return gate_.frames(); }
  // Writes what is drawn now, at the design size (850 x 480), as a PNG; at the window's size where
  // the renderer cannot draw into a texture.
  bool screenshot(const Stage& stage, const std::filesystem::path& file,
                  std::string& error) override;
  AudioDevice& audio_device() override { return *audio_; }
  SoundLoader& sound_loader() override { return *sounds_; }
  HttpClient& http() override { return http_; }
  bool register_image(const std::string& name, const std::vector<uint8_t>& bytes, double& w,
                      double& h) override;

  // The mapping of the window as it is now (its size in mouse coordinates).
  Letterbox window_letterbox() const;
  // The renderer's name ("software", "opengl", ...).
  std::string renderer_name() const;
  bool silent() const { return silent_; }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  StageRenderer& stage_renderer() { return *stage_renderer_; }

 private:
  explicit SdlBackend(Trace& trace);
  bool open(const SdlOptions& options, std::string& error);
  void open_audio();
  void set_window_icon(std::span<const unsigned char> png);
  void note_window_event(const SDL_Event& e);
  void note_present();
  // Sleeps until `ms` or a sound's end (and with `for_input`, input too).
  void sleep(double ms, bool for_input);
  void start_waker();
  void stop_waker();

  const AssetPack* pack_ = nullptr;
  std::span<const unsigned char> icon_png_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<StageRenderer> stage_renderer_;
  std::unique_ptr<AudioDevice> audio_;
  bool silent_ = false;
  void (*gl_finish_)() = nullptr;  // glFinish, where a presented frame is not finished otherwise
  std::unique_ptr<StreamingSoundLoader> sounds_;
  CurlHttpClient http_;
  InputMapper input_;
  std::chrono::steady_clock::time_point epoch_;
  FrameGate gate_;
  int drawn_w_ = 0, drawn_h_ = 0;  // the output size of the last frame presented
  double presented_ms_ = -1e9;     // when it was presented
  int present_log_ = -1;           // LUMISA_PRESENT_LOG, for benchmarks
  // Where SDL can wait for the display's events, a thread turns each sound's end (the audio
  // thread's semaphore, which is all the audio thread may touch) into an SDL event of ours.
  bool display_events_ = false;
  Uint32 wake_event_ = 0;
  std::thread waker_;
  std::atomic<bool> waker_stop_{false};
};

}  // namespace lumisa::platform::sdl

namespace lumisa::platform {
// The app's main() names the real backend beside the headless one.
using sdl::SdlBackend;
using sdl::SdlOptions;
}  // namespace lumisa::platform
