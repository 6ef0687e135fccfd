#pragma once

// The index screen, made for one showing: the strip of 38 surah buttons, their sub-menus, the
// return button and the exit button. Its set-up runs on every entry: first the button portion
// (which puts outPro to 0 so that the back key acts here, and wires every control), then the strip
// portion (which puts the strip back where the last release left it).

#include "index/index_context.h"
#include "index/selection.h"
#include "index/strip.h"
#include "platform/clip.h"
#include "state/screen.h"

namespace lumisa::index {

class IndexScreen : public state::Screen {
 public:
  explicit IndexScreen(IndexContext& context);
  IndexScreen(const IndexScreen&) = delete;
  IndexScreen& operator=(const IndexScreen&) = delete;

  platform::ClipPtr make_clip() override;
  int first_state(const platform::Clip& clip) const override;

  // The set-up of the screen's index state.
  void setup(platform::Clip& screen);

  // Press of exit_btn. The exit panel it opens is not wired yet: for now it silences the app.
  void fl_CloseWindow();

  IndexStrip& strip() { return strip_; }
  SurahSelection& selection() { return selection_; }

 private:
  void hold_exit_panel(platform::Clip& screen);

  IndexContext& c_;
  IndexStrip strip_;
  SurahSelection selection_;
};

}  // namespace lumisa::index
