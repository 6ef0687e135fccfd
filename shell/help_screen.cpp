/*
 * Runs the help pages as numbered states of one clip. make_clip attaches a set-up to each page's
 * state, and the first page's set-up connects the buttons that turn the pages or leave for the
 * title. The handlers reach the clip through clip_, which does not keep it alive, so they lock it
 * on each click and do nothing once it is gone.
 */
#include "shell/help_screen.h"

#include <string>

#include "catalogue/asset_names.h"
#include "catalogue/screen_controls.h"

namespace lumisa::shell {

namespace {
using platform::EventType;
using platform::PointerEvent;

std::string page_label(int page) {
  return "page-" + std::to_string(page);
}
}  // namespace

// Returns null, leaving clip_ as it was, when the layouts give no clip for this screen.
platform::ClipPtr HelpScreen::make_clip() {
  platform::ClipPtr help = c_.services.layouts.make_clip(catalogue::kHelpScreen);
  if (!help) return nullptr;
  clip_ = help;
  platform::Trace& trace = c_.services.trace;
  state::attach_traced_setup(*help, trace, catalogue::kHelpScreen, page_label(1),
                             [this](platform::Clip& clip) { help_setup(clip); });
  // The later pages have no set-up of their own; their entries are still traced.
  for (int page = 2; page <= catalogue::kHelpPages; ++page)
    state::attach_traced_setup(*help, trace, catalogue::kHelpScreen, page_label(page),
                               [](platform::Clip&) {});
  // Going past the last page is a state of its own whose set-up opens the title, so next_page
  // needs no special case for it.
  state::attach_traced_setup(*help, trace, catalogue::kHelpScreen, catalogue::kPastLastPage,
                             [this](platform::Clip&) { c_.flow.show_title_startup(); });
  return help;
}

int HelpScreen::first_state(const platform::Clip& clip) const {
  return state::state_or_first(clip, page_label(1));
}

// The clip is stopped so that it waits on the page for a click. A button the layout lacks is
// passed over, and the others still work.
void HelpScreen::help_setup(platform::Clip& help) {
  c_.state.back_key_ignored = 1;
  c_.adverts.hide_banner();
  help.stop();
  if (platform::Node* back = help.find(catalogue::kHelpReturnButton))
    back->on(EventType::Click, "fl_Return4", [this](const PointerEvent&) { return_to_title(); });
  if (platform::Node* next = help.find(catalogue::kHelpNextButton))
    next->on(EventType::Click, "fl_nextFrame", [this](const PointerEvent&) { next_page(); });
  if (platform::Node* prev = help.find(catalogue::kHelpPreviousButton))
    prev->on(EventType::Click, "fl_prevFrame", [this](const PointerEvent&) { previous_page(); });
}

// States count from 1, so with five states a click on the fourth goes to the fifth, and one on the
// fifth does nothing. The sound plays only when the state changes.
void HelpScreen::next_page() {
  auto help = clip_.lock();
  if (!help || help->current_state() >= help->state_count()) return;
  help->goto_and_stop(help->current_state() + 1);
  c_.effects.play(catalogue::kPageEffect);
}

void HelpScreen::previous_page() {
  auto help = clip_.lock();
  if (!help || help->current_state() <= 1) return;
  help->goto_and_stop(help->current_state() - 1);
  c_.effects.play(catalogue::kPageEffect);
}

void HelpScreen::return_to_title() {
  c_.flow.show_title_startup();
}

}  // namespace lumisa::shell
