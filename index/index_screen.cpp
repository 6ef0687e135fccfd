#include "index/index_screen.h"

namespace lumisa::index {

namespace {
using platform::EventType;
using platform::PointerEvent;
}  // namespace

IndexScreen::IndexScreen(platform::Services& services, shell::AppState& state,
                         shell::ScreenFlow& flow)
    : context_{services, state, flow}, strip_(context_), selection_(context_, strip_) {}

void IndexScreen::setup(platform::Clip& screen) {
  context_.state.outPro = 0;
  if (platform::Node* exit = screen.find("exit_btn"))
    exit->on(EventType::Press, "fl_CloseWindow", [this](const PointerEvent&) { fl_CloseWindow(); });
  platform::Node* bl = screen.find("BL");
  selection_.setup(screen, bl);
  if (bl) strip_.setup(*bl);
}

void IndexScreen::fl_CloseWindow() {
  context_.services.audio.stop_all();
}

}  // namespace lumisa::index
