/*
 * Builds the index clip and wires it whenever its index state is entered. That set-up stops the
 * clip, makes an exit panel, hands the wait clip to the adverts, then wires the exit button, the
 * sub-buttons and the strip. The exit button and the back key both end at the same exit panel,
 * which is null until the set-up has found its clip and again after leave().
 */
#include "index/index_screen.h"

#include "catalogue/screen_controls.h"

namespace lumisa::index {

namespace {
using platform::EventType;
using platform::PointerEvent;
}  // namespace

IndexScreen::IndexScreen(state::AppContext& context)
    : c_(context), strip_(context), selection_(context, strip_) {}

// The screen keeps only a weak reference, so the caller owns the clip; the set-up captures this
// screen, which must still exist when the state is entered.
platform::ClipPtr IndexScreen::make_clip() {
  platform::ClipPtr screen = c_.services.layouts.make_clip(catalogue::kIndexScreen);
  if (!screen) return nullptr;
  clip_ = screen;
  state::attach_traced_setup(*screen, c_.services.trace, catalogue::kIndexScreen,
                             catalogue::kIndexState, [this](platform::Clip& clip) {
                               clip.stop();
                               if (platform::Node* panel = clip.find(catalogue::kExitPanel);
                                   panel && panel->kind() == platform::NodeKind::Clip)
                                 make_exit_panel(static_cast<platform::Clip&>(*panel));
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

void IndexScreen::leave() {
  drop_exit_panel();
}

void IndexScreen::make_exit_panel(platform::Clip& panel) {
  drop_exit_panel();
  exit_panel_ = std::make_shared<ExitPanel>(c_, panel);
}

void IndexScreen::drop_exit_panel() {
  if (!exit_panel_) return;
  exit_panel_->leave();
  // The downloads have ended by now, so the panel only waits here for its release; the member is
  // null afterwards, which makes a second drop do nothing.
  c_.services.stage.release_later(std::move(exit_panel_));
  exit_panel_.reset();
}

void IndexScreen::setup(platform::Clip& screen) {
  c_.state.back_key_ignored = 0;
  if (platform::Node* exit = screen.find(catalogue::kIndexExitButton))
    exit->on(EventType::Press, "fl_CloseWindow",
             [this](const PointerEvent&) { open_exit_panel(); });
  platform::Node* bl = screen.find(catalogue::kStrip);
  selection_.setup(screen, bl);
  if (bl) strip_.setup(*bl);
}

void IndexScreen::open_exit_panel() {
  if (exit_panel_) exit_panel_->open();
}

void IndexScreen::back_key() {
  auto clip = clip_.lock();
  if (!clip) return;
  const int panel_state = clip->state_of(catalogue::kExitPanelLabel);
  // State 0 means the layout has no such label, so it never counts as being there.
  if (panel_state != 0 && clip->current_state() == panel_state) {
    // Opening twice would play the panel's animations on past their open position.
    if (exit_panel_ && !exit_panel_->is_open()) exit_panel_->open();
    return;
  }
  clip->goto_and_stop(catalogue::kExitPanelLabel);
  c_.services.audio.stop_all();
}

}  // namespace lumisa::index
