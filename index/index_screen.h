#pragma once

// The index screen's state: the strip of 38 surah buttons, their sub-menus, the return button and
// the exit button. Its set-up runs on every showing of the screen: first the button portion (which
// puts outPro to 0 so that the back key acts here, and wires every control), then the strip
// portion (which puts the strip back where the last release left it).

#include "index/index_context.h"
#include "index/selection.h"
#include "index/strip.h"
#include "platform/clip.h"

namespace lumisa::index {

class IndexScreen {
 public:
  IndexScreen(platform::Services& services, shell::AppState& state, shell::ScreenFlow& flow);
  IndexScreen(const IndexScreen&) = delete;
  IndexScreen& operator=(const IndexScreen&) = delete;

  // The set-up of the screen's index state.
  void setup(platform::Clip& screen);

  // Press of exit_btn. The exit panel it opens is not wired yet: for now it silences the app.
  void fl_CloseWindow();

  IndexStrip& strip() { return strip_; }
  SurahSelection& selection() { return selection_; }

 private:
  IndexContext context_;
  IndexStrip strip_;
  SurahSelection selection_;
};

}  // namespace lumisa::index
