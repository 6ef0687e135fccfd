#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/scene/stage.h"

EM_JS(void, lumisa_web_open_link, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });
// An empty string, or why the file could not be written (the page's JavaScript owns the string).
EM_JS(const char*, lumisa_web_screenshot, (const char* file),
      { return Module["lumisa"].screenshot(UTF8ToString(file)); });

namespace lumisa::platform::web {

namespace {

constexpr const char* kCanvas = "#canvas";

// window.open with the address as it is: only http and https reach it (LinkOpener::open).
class BrowserLinkOpener : public LinkOpener {
 public:
  BrowserLinkOpener(Trace& trace, DebugLog& log) : LinkOpener(trace, log) {}

 protected:
  bool launch(const std::string& url) override {
    lumisa_web_open_link(url.c_str());
    return true;
  }
};

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* backend = static_cast<WebBackend*>(self);
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  const InputKind kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? InputKind::Press
                         : type == EMSCRIPTEN_EVENT_MOUSEUP ? InputKind::Release
                                                            : InputKind::Move;
  backend->pointer(kind, e->targetX, e->targetY);
  return EM_TRUE;
}

// One finger is the pointer, as on the desktop: the first of a touch, until it lifts. The page
// gets no mouse events made up from touches (the default is prevented).
EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto* backend = static_cast<WebBackend*>(self);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const InputKind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? InputKind::Press
                           : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? InputKind::Move
                                                                : InputKind::Release;
    backend->pointer(kind, t.targetX, t.targetY);
    break;
  }
  return EM_TRUE;
}

EM_BOOL on_key(int, const EmscriptenKeyboardEvent* e, void* self) {
  auto* backend = static_cast<WebBackend*>(self);
  const std::string key = e->key;
  if (key == "Escape" || key == "BrowserBack") {
    backend->key(Key::Back);
  } else if (key == "ContextMenu") {
    backend->key(Key::Menu);
  } else {
    backend->key(Key::Other);
    return EM_FALSE;  // the page's own keys (reload, zoom) keep working
  }
  return EM_TRUE;
}

EM_BOOL on_resize(int, const EmscriptenUiEvent*, void* self) {
  static_cast<WebBackend*>(self)->resized();
  return EM_FALSE;
}

}  // namespace

std::unique_ptr<WebBackend> WebBackend::create(const AssetPack& pack, DecodingGroups groups,
                                               Trace& trace, std::string& error) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_FALSE;
  // Kept after it is shown, so that a screenshot of the page reads what was drawn.
  attrs.preserveDrawingBuffer = EM_TRUE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (context <= 0) {
    error = "this browser gives no WebGL";
    return nullptr;
  }
  emscripten_webgl_make_context_current(context);
  std::unique_ptr<WebBackend> backend(new WebBackend(pack, std::move(groups), trace));
  backend->context_ = context;
  backend->renderer_ = std::make_unique<GlStageRenderer>(pack);
  backend->audio_ =
      std::make_unique<WebAudioDevice>([raw = backend.get()] { return raw->now_ms(); });
  void* self = backend.get();
  emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, on_mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, on_mouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, on_mouse);
  emscripten_set_touchstart_callback(kCanvas, self, EM_TRUE, on_touch);
  emscripten_set_touchmove_callback(kCanvas, self, EM_TRUE, on_touch);
  emscripten_set_touchend_callback(kCanvas, self, EM_TRUE, on_touch);
  emscripten_set_touchcancel_callback(kCanvas, self, EM_TRUE, on_touch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, on_key);
  // A still page is not redrawn each frame: a tablet turned needs a frame at its new size.
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, on_resize);
  return backend;
}

WebBackend::WebBackend(const AssetPack& pack, DecodingGroups groups, Trace& trace)
    : sounds_(pack, std::move(groups)), http_(trace), epoch_(emscripten_get_now()) {}

WebBackend::~WebBackend() {
  renderer_.reset();
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

Letterbox WebBackend::css_letterbox() const {
  double w = 0, h = 0;
  emscripten_get_element_css_size(kCanvas, &w, &h);
  return Letterbox::fit(w, h);
}

void WebBackend::pointer(InputKind kind, double css_x, double css_y) {
  InputEvent event;
  event.kind = kind;
  event.point = css_letterbox().to_design({css_x, css_y});
  input_.push_back(event);
  if (wake_) wake_();
}

void WebBackend::key(Key key) {
  InputEvent event;
  event.kind = InputKind::Key;
  event.key = key;
  input_.push_back(event);
  if (wake_) wake_();
}

void WebBackend::resized() {
  gate_.redraw();
  if (wake_) wake_();
}

bool WebBackend::poll_input(InputEvent& event) {
  if (input_.empty()) return false;
  event = input_.front();
  input_.pop_front();
  return true;
}

void WebBackend::inject(const InputEvent& event) {
  // Through the same mapping as a finger's: to the canvas's CSS pixels and back.
  if (event.kind == InputKind::Key || event.kind == InputKind::Quit) {
    input_.push_back(event);
    return;
  }
  const Point css = css_letterbox().to_window(event.point);
  pointer(event.kind, css.x, css.y);
}

double WebBackend::now_ms() const {
  return emscripten_get_now() - epoch_;
}

void WebBackend::wait_until(double ms) {
  if (!waits_yield_) return;
  const double left = ms - now_ms();
  emscripten_sleep(left > 0 ? static_cast<unsigned>(std::ceil(left)) : 0);
}

void WebBackend::present(const Stage& stage) {
  // The drawing buffer follows the canvas's size on the screen in device pixels, so the picture is
  // as sharp as the screen.
  double css_w = 0, css_h = 0;
  emscripten_get_element_css_size(kCanvas, &css_w, &css_h);
  const double ratio = emscripten_get_device_pixel_ratio();
  const int w = std::max(1, static_cast<int>(std::lround(css_w * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(css_h * ratio)));
  // A still stage draws nothing; the browser keeps showing the last frame.
  if (w != drawn_width_ || h != drawn_height_) gate_.redraw();
  if (!gate_.due(stage)) return;
  int current_w = 0, current_h = 0;
  emscripten_get_canvas_element_size(kCanvas, &current_w, &current_h);
  if (current_w != w || current_h != h) emscripten_set_canvas_element_size(kCanvas, w, h);
  renderer_->draw(stage.root(), w, h);
  gate_.drawn(stage);
  drawn_width_ = w;
  drawn_height_ = h;
}

bool WebBackend::screenshot(const Stage& stage, const std::filesystem::path& file,
                            std::string& error) {
  // What the canvas shows once the stage as it is now is drawn (its drawing buffer is kept).
  present(stage);
  const char* why = lumisa_web_screenshot(file.string().c_str());
  if (why[0] == '\0') return true;
  error = file.string() + ": " + why;
  return false;
}

bool WebBackend::register_image(const std::string& name, const std::vector<uint8_t>& bytes,
                                double& w, double& h) {
  std::string error;
  gate_.redraw();  // what showed the image before it came may show it now
  return renderer_->register_image(name, bytes, w, h, error);
}

std::unique_ptr<LinkOpener> WebBackend::make_link_opener(Trace& trace, DebugLog& log) {
  return std::make_unique<BrowserLinkOpener>(trace, log);
}

}  // namespace lumisa::platform::web
