#include "index/index_screen.h"

#include "recitation/catalogue/screen_controls.h"

namespace lumisa::index {

namespace {
using platform::EventType;
using platform::PointerEvent;
}  // namespace

IndexScreen::IndexScreen(IndexContext& context)
    : c_(context), strip_(context), selection_(context, strip_) {}

platform::ClipPtr IndexScreen::make_clip() {
  platform::ClipPtr screen = c_.services.layouts.make_clip(catalogue::kIndexScreen);
  if (!screen) return nullptr;
  state::attach_traced_setup(*screen, c_.services.trace, catalogue::kIndexScreen,
                             catalogue::kIndexState, [this](platform::Clip& clip) {
                               clip.stop();
                               hold_exit_panel(clip);
                               if (platform::Node* wait = clip.find(catalogue::kWaitClip);
                                   wait && wait->kind() == platform::NodeKind::Clip)
                                 c_.adverts.attach_wait_clip(static_cast<platform::Clip&>(*wait));
                               setup(clip);
                             });
  return screen;
}

int IndexScreen::first_state(const platform::Clip& clip) const {
  return state::state_or_first(clip, catalogue::kIndexState);
}

void IndexScreen::setup(platform::Clip& screen) {
  c_.state.outPro = 0;
  if (platform::Node* exit = screen.find(catalogue::kIndexExitButton))
    exit->on(EventType::Press, "fl_CloseWindow", [this](const PointerEvent&) { fl_CloseWindow(); });
  platform::Node* bl = screen.find(catalogue::kStrip);
  selection_.setup(screen, bl);
  if (bl) strip_.setup(*bl);
}

void IndexScreen::fl_CloseWindow() {
  c_.services.audio.stop_all();
}

// The exit panel's own set-up is not wired yet. Left to itself its clip plays through its states
// and its dimmed backdrop covers the strip on every other tick, so until then it rests hidden on
// its panel state, as its set-up will leave it.
void IndexScreen::hold_exit_panel(platform::Clip& screen) {
  platform::Node* panel = screen.find(catalogue::kExitPanel);
  if (!panel || panel->kind() != platform::NodeKind::Clip) return;
  auto& clip = static_cast<platform::Clip&>(*panel);
  const int state = clip.state_of("panel") ? clip.state_of("panel") : clip.state_count();
  clip.set_setup(state, [](platform::Clip& c) {
    c.stop();
    c.set_visible(false);
  });
}

}  // namespace lumisa::index
