#include "platform/sdl/sdl_backend.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/scene/stage.h"
#include "platform/sdl/image_codec.h"
#include "platform/sdl/null_audio_device.h"
#include "platform/sdl/sdl_audio_device.h"

namespace lumisa::platform::sdl {

namespace {

constexpr int kDesignW = static_cast<int>(kDesignWidth);
constexpr int kDesignH = static_cast<int>(kDesignHeight);

constexpr const char* kNoDisplayAdvice =
    "Run it on a display, in a virtual one (xvfb-run -a lumisa), or scripted with no window or "
    "sound card (lumisa --headless --script FILE; see --help)";

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer looks for leaks at exit, after SDL has unloaded the GL driver it loaded: the
// driver's own leaks would then come from a module with no name, which no suppression can match.
// In the sanitizer build every library loaded by now stays loaded, so its leaks carry its name.
void keep_libraries_loaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name)
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
#else
void keep_libraries_loaded() {}
#endif

bool renders_with_gl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer, &info) == 0 && std::strncmp(info.name, "opengl", 6) == 0;
}

// A device node of a graphics card's driver: the kernel's DRM devices, NVIDIA's own, or WSL's.
bool graphics_device_present() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/dri", ec) && !std::filesystem::is_empty("/dev/dri", ec))
    return true;
  for (const char* node : {"/dev/nvidia0", "/dev/dxg"}) {
    if (access(node, F_OK) == 0) return true;
  }
  return false;
}

// The name of the OpenGL renderer that `renderer` draws with (its context is current once it is
// made); empty where it cannot be asked.
std::string gl_renderer_name() {
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

bool is_cpu_opengl(std::string_view gl_renderer) {
  std::string name(gl_renderer);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe"})
    if (name.find(cpu) != std::string::npos) return true;
  return false;
}

std::unique_ptr<SdlBackend> SdlBackend::create(const SdlOptions& options, const AssetPack& pack,
                                               Trace& trace, std::string& error) {
  auto backend = open_window(options, trace, error);
  if (backend) backend->use_pack(pack);
  return backend;
}

std::unique_ptr<SdlBackend> SdlBackend::open_window(const SdlOptions& options, Trace& trace,
                                                    std::string& error) {
  std::unique_ptr<SdlBackend> backend(new SdlBackend(trace));
  if (!backend->open(options, error)) return nullptr;
  return backend;
}

SdlBackend::SdlBackend(Trace& trace) : http_(trace), epoch_(std::chrono::steady_clock::now()) {
  // Benchmarks time presents from outside: each one appends its CLOCK_MONOTONIC time there.
  if (const char* log = std::getenv("LUMISA_PRESENT_LOG"); log && *log)
    present_log_ = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

void SdlBackend::use_pack(const AssetPack& pack) {
  pack_ = &pack;
  sounds_ = std::make_unique<StreamingSoundLoader>(pack);
  set_window_icon(icon_png_);
  stage_renderer_ = std::make_unique<StageRenderer>(renderer_, pack);
  open_audio();
}

bool SdlBackend::open(const SdlOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError() + ". " + kNoDisplayAdvice;
    return false;
  }
  video_ = true;
  // With no display SDL falls back on its offscreen driver and the app would run where nobody
  // can see it: that driver is for those who ask for it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool invisible =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !(asked && std::strstr(asked, driver))) {
    error = std::string("cannot open a window: no display was found. ") + kNoDisplayAdvice;
    return false;
  }
  // Those two have no events to wait for: SDL would wait for them by polling every millisecond.
  display_events_ = !invisible;
  if (options.on_video_ready) options.on_video_ready();
  Uint32 flags = SDL_WINDOW_SHOWN;
  int w = kDesignW, h = kDesignH;
  if (options.windowed) {
    flags |= SDL_WINDOW_RESIZABLE;
    if (options.width > 0 && options.height > 0) w = options.width, h = options.height;
  } else {
    // Made at the desktop's size, not the design's: where nothing grants the full-screen request
    // (no window manager, or one that refuses it) the window still covers the display, and SDL's
    // idea of its size is the real one, so the stage drawn into it fits.
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
      w = desktop.w, h = desktop.h;
  }
  window_ = SDL_CreateWindow("Lumisa", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  icon_png_ = options.icon_png;  // set after the first frame, which does not wait for its decoding
  // Where the only OpenGL is the CPU's (no graphics card: Mesa's llvmpipe or softpipe), SDL's own
  // software renderer draws a full-screen frame several times faster, in a fraction of the
  // memory: the accelerated renderer is for a real GPU.
  if (!options.software_renderer && graphics_device_present()) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ && renders_with_gl(renderer_) && is_cpu_opengl(gl_renderer_name())) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (!renderer_) {
    // Otherwise SDL may put the software renderer's frames on screen through OpenGL, which on a
    // machine without a GPU is a second software renderer doing the same work again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  // The offscreen driver draws GL into a pbuffer, whose swap is no swap: nothing made the GL
  // driver finish a frame, and Mesa's software GL kept queueing every frame's drawing (the heap
  // grew by a gigabyte over a soak, and was given back only with the renderer). A displayed
  // window's swap waits for its frame; here the frame is finished after it is presented.
  if (invisible && renders_with_gl(renderer_))
    gl_finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
#ifdef __GLIBC__
  // Textures are big blocks made and dropped all the time. With glibc's sliding threshold they
  // come from the heap once the first one has been freed, and the heap stays fragmented: the
  // process would grow by tens of MB though the texture cache keeps to its budget.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  // The first frame: the window shows the stage's black rather than whatever was under it while
  // the pack and the first screen are made.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  note_present();
  return true;
}

void SdlBackend::note_present() {
  presented_ms_ = now_ms();
  if (present_log_ < 0) return;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%.3f\n", ts.tv_sec * 1e3 + ts.tv_nsec / 1e6);
  if (n > 0 && write(present_log_, line, static_cast<size_t>(n)) < 0) {
    // A benchmark's log that cannot be written only loses its figures.
  }
}

void SdlBackend::set_window_icon(std::span<const unsigned char> png) {
  if (png.empty()) return;
  // A window without its icon still works: a bad icon is not worth refusing to start over.
  std::string error;
  SurfacePtr icon = decode_image(std::span(png.data(), png.size()), error);
  if (icon) SDL_SetWindowIcon(window_, icon.get());
}

void SdlBackend::open_audio() {
  std::string error;
  audio_ = SdlAudioDevice::open(error);
  if (audio_) {
    start_waker();
    return;
  }
  std::fprintf(stderr, "lumisa: no sound: %s; running silent\n", error.c_str());
  silent_ = true;
  audio_ = std::make_unique<NullAudioDevice>([this] { return now_ms(); });
}

void SdlBackend::start_waker() {
  auto* device = dynamic_cast<SdlAudioDevice*>(audio_.get());
  if (!device || !display_events_) return;
  wake_event_ = SDL_RegisterEvents(1);
  if (wake_event_ == static_cast<Uint32>(-1)) return;
  SDL_sem* ended = device->end_signal();
  waker_ = std::thread([this, ended] {
    while (SDL_SemWait(ended) == 0 && !waker_stop_.load()) {
      SDL_Event e{};
      e.type = wake_event_;
      SDL_PushEvent(&e);
    }
  });
}

void SdlBackend::stop_waker() {
  if (!waker_.joinable()) return;
  waker_stop_ = true;
  SDL_SemPost(static_cast<SdlAudioDevice*>(audio_.get())->end_signal());
  waker_.join();
}

SdlBackend::~SdlBackend() {
  stop_waker();
  // Textures belong to the renderer and the renderer to the window: in that order.
  audio_.reset();
  stage_renderer_.reset();
  keep_libraries_loaded();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (SDL_WasInit(0) == 0) SDL_Quit();
  if (present_log_ >= 0) ::close(present_log_);
}

Letterbox SdlBackend::window_letterbox() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return Letterbox::fit(w, h);
}

std::string SdlBackend::renderer_name() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
  return info.name;
}

bool SdlBackend::poll_input(InputEvent& event) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    note_window_event(e);
    if (toggles_full_screen(e)) {
      const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      gate_.redraw();
      continue;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (auto mapped = input_.map(e, w, h)) {
      event = *mapped;
      return true;
    }
  }
  return false;
}

bool toggles_full_screen(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
  const SDL_Scancode code = e.key.keysym.scancode;
  const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  return code == SDL_SCANCODE_F11 ||
         (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER));
}

void SdlBackend::note_window_event(const SDL_Event& e) {
  // What the window showed may be gone (uncovered, resized, restored) or the renderer's textures
  // with it: the next frame is drawn whatever the stage says.
  const bool lost =
      (e.type == SDL_WINDOWEVENT &&
       (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
        e.window.event == SDL_WINDOWEVENT_RESTORED ||
        e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) ||
      e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET;
  if (lost) gate_.redraw();
}

void SdlBackend::inject(const InputEvent& event) {
  for (SDL_Event& e : events_for_input(event, window_letterbox(), SDL_GetWindowID(window_)))
    SDL_PushEvent(&e);
}

double SdlBackend::now_ms() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - epoch_)
      .count();
}

void SdlBackend::wait_until(double ms) {
  sleep(ms, false);
}

void SdlBackend::wait_for_input_until(double ms) {
  // Input that comes in a flood (a mouse reporting a thousand times a second) is taken a frame's
  // worth at a time, not one present for each event.
  constexpr double kMinFrameMs = 1000.0 / 120.0;
  const double frame_end = presented_ms_ + kMinFrameMs;
  if (now_ms() < frame_end && frame_end < ms) {
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      sleep(frame_end, false);
  }
  sleep(ms, true);
}

void SdlBackend::sleep(double ms, bool for_input) {
  auto* device = dynamic_cast<SdlAudioDevice*>(audio_.get());
  if (device) {
    device->pause_if_silent();
  } else if (auto* null = dynamic_cast<NullAudioDevice*>(audio_.get())) {
    // Its sounds end on the clock alone: wake for the first of them.
    if (const auto end = null->next_end_ms()) ms = std::min(ms, *end);
  }
  const double left = ms - now_ms();
  if (left <= 0) return;
  // A verse that ends wakes the loop at once: the gap before the next one stays within the audio
  // buffer it ended in.
  if (waker_.joinable() || (for_input && display_events_)) {
    const int timeout = std::isinf(ms) ? -1 : static_cast<int>(std::ceil(std::min(left, 6e8)));
    SDL_WaitEventTimeout(nullptr, timeout);
    return;
  }
  // Nothing but a sound's end can come; a quit asked by a signal is seen within half a second.
  constexpr double kLongestSleepMs = 500;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double, std::milli>(
                                std::min(left, for_input ? kLongestSleepMs : left)));
  if (device) {
    device->wait_for_completion(deadline);
    return;
  }
  std::this_thread::sleep_until(deadline);
}

void SdlBackend::prefetch(const Stage& stage) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  stage_renderer_->prefetch(stage.root(), Letterbox::fit(w, h));
}

void SdlBackend::present(const Stage& stage) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w != drawn_w_ || h != drawn_h_) gate_.redraw();
  if (gate_.due(stage)) draw_frame(stage);
}

void SdlBackend::draw_frame(const Stage& stage) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  stage_renderer_->draw(stage.root(), Letterbox::fit(w, h));
  SDL_RenderPresent(renderer_);
  if (gl_finish_) gl_finish_();
  note_present();
  drawn_w_ = w, drawn_h_ = h;
  gate_.drawn(stage);
}

bool SdlBackend::screenshot(const Stage& stage, const std::filesystem::path& file,
                            std::string& error) {
  TexturePtr target;
  if (SDL_RenderTargetSupported(renderer_)) {
    target.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   kDesignW, kDesignH));
  }
  int w = kDesignW, h = kDesignH;
  if (target && SDL_SetRenderTarget(renderer_, target.get()) == 0) {
    stage_renderer_->draw(stage.root(), Letterbox{});
  } else {
    target.reset();
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    stage_renderer_->draw(stage.root(), Letterbox::fit(w, h));
  }
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
  bool ok = surface && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888,
                                            surface->pixels, surface->pitch) == 0;
  if (!ok) error = file.string() + ": cannot read the drawing back: " + SDL_GetError();
  if (target) SDL_SetRenderTarget(renderer_, nullptr);
  if (ok) ok = save_png(surface.get(), file.string(), error);
  return ok;
}

bool SdlBackend::register_image(const std::string& name, const std::vector<uint8_t>& bytes,
                                double& w, double& h) {
  // Bytes that are no image are the server's fault, not ours: the caller's flow handles it.
  std::string error;
  gate_.redraw();  // a picture already showing this name changes with it
  return stage_renderer_->register_image(name, bytes, w, h, error);
}

}  // namespace lumisa::platform::sdl
