#pragma once

// The browser backend: the page's canvas drawn with WebGL, mouse and touch mapped back to design
// units through the same letterbox as the drawing, Escape as the back key and the context-menu
// key as the menu key, Web Audio fed by our mixer, sounds decoded by the browser, downloads
// through emscripten_fetch, links through window.open. The page's own loop (app/web_main.cpp, in
// animation frames while something is due) turns the runtime, so wait_until() sleeps only in a
// scripted run.
//
// One backend per page: it registers its handlers on the canvas `#canvas` and keeps them for the
// page's life.

#include <deque>
#include <functional>
#include <memory>

#include "platform/scene/frame_gate.h"
#include "platform/scene/letterbox.h"
#include "platform/services/backend.h"
#include "platform/services/links.h"
#include "platform/storage/asset_pack.h"
#include "platform/web/gl_stage_renderer.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_http_client.h"

namespace lumisa::platform::web {

class WebBackend : public Backend {
 public:
  // nullptr with `error` set where the page gives no WebGL.
  static std::unique_ptr<WebBackend> create(const AssetPack& pack, DecodingGroups groups,
                                            Trace& trace, std::string& error);
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  bool poll_input(InputEvent& event) override;
  void inject(const InputEvent& event) override;
  double now_ms() const override;
  void wait_until(double ms) override;
  void present(const Stage& stage) override;
  bool screenshot(const Stage& stage, const std::filesystem::path& file,
                  std::string& error) override;
  AudioDevice& audio_device() override { return *audio_; }
  SoundLoader& sound_loader() override { return sounds_; }
  HttpClient& http() override { return http_; }
  bool register_image(const std::string& name, const std::vector<uint8_t>& bytes, double& w,
                      double& h) override;
  std::unique_ptr<LinkOpener> make_link_opener(Trace& trace, DebugLog& log) override;

  // With it, wait_until() gives the page back to the browser until then (a scripted run's waits,
  // built with asyncify); without it the page's own loop turns the runtime and nothing waits.
  void set_waits_yield(bool yield) { waits_yield_ = yield; }

  // Page events, in CSS pixels of the canvas (called by the handlers).
  void pointer(InputKind kind, double css_x, double css_y);
  void key(Key key);
  // Called when input arrives or the canvas's size changes, for a page's loop that turns only
  // when something is due.
  void set_on_wake(std::function<void()> wake) { wake_ = std::move(wake); }
  void resized();

  // Frames drawn so far: only when the stage changed, the canvas's size did, or an image came.
  uint64_t frames_drawn() const { return gate_.frames(); }

 private:
  WebBackend(const AssetPack& pack, DecodingGroups groups, Trace& trace);
  Letterbox css_letterbox() const;

  int context_ = 0;
  std::unique_ptr<GlStageRenderer> renderer_;
  std::unique_ptr<WebAudioDevice> audio_;
  WebSoundLoader sounds_;
  WebHttpClient http_;
  std::deque<InputEvent> input_;
  double epoch_ = 0;
  FrameGate gate_;
  int drawn_width_ = 0, drawn_height_ = 0;
  bool waits_yield_ = false;
  std::function<void()> wake_;
};

}  // namespace lumisa::platform::web
