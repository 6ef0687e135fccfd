#pragma once

// The index screen, made for one showing: the strip of 38 surah buttons, their sub-menus, the
// return button and the exit button. Its set-up runs on every entry: first the button portion
// (which puts back_key_ignored to 0 so that the back key acts here, and wires every control), then
// the strip portion (which puts the strip back where the last release left it). The exit panel is
// this screen's own: made by each entry of the index state, its downloads end when the screen
// leaves.

#include <memory>

#include "index/exit_panel.h"
#include "index/selection.h"
#include "index/strip.h"
#include "platform/scene/clip.h"
#include "state/app_context.h"
#include "state/screen.h"

namespace lumisa::index {

class IndexScreen : public state::Screen {
 public:
  explicit IndexScreen(state::AppContext& context);
  IndexScreen(const IndexScreen&) = delete;
  IndexScreen& operator=(const IndexScreen&) = delete;

  platform::ClipPtr make_clip() override;
  int first_state(const platform::Clip& clip) const override;
  void leave() override;

  // The set-up of the screen's index state.
  void setup(platform::Clip& screen);

  // Press of exit_btn: opens the exit panel.
  void open_exit_panel();
  // The back and menu keys while the index is shown: on the state labelled EXitPanel they open
  // the exit panel unless it is open already; on any other state they move there first.
  void back_key() override;

  IndexStrip& strip() { return strip_; }
  SurahSelection& selection() { return selection_; }

 private:
  // A new panel over `panel`; the one made by an earlier entry stops its downloads and goes once
  // the event now running is over (its handlers may be on the stack).
  void make_exit_panel(platform::Clip& panel);
  void drop_exit_panel();

  state::AppContext& c_;
  std::weak_ptr<platform::Clip> clip_;
  IndexStrip strip_;
  SurahSelection selection_;
  std::shared_ptr<ExitPanel> exit_panel_;
};

}  // namespace lumisa::index
