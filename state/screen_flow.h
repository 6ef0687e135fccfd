#pragma once

// The moves between the four screens, as the other parts of the app ask for them, and the exit
// panel that lives on the index screen.

namespace lumisa::platform {
class Clip;
}

namespace lumisa::state {

class ScreenFlow {
 public:
  virtual ~ScreenFlow() = default;
  virtual void show_title_startup() = 0;
  virtual void show_index() = 0;
  virtual void show_surah_entry() = 0;
  virtual void show_help_first_page() = 0;

  // The exit panel made over `panel`, the ExitClipe of the index screen being set up: its set-up
  // starts the promotion downloads. It lives until the index screen leaves.
  virtual void make_exit_panel(platform::Clip& panel) = 0;
  // Opens the shown index screen's exit panel (the exit button and the back key).
  virtual void open_exit_panel() = 0;
  // Whether that panel is on view.
  virtual bool exit_panel_open() const = 0;
};

}  // namespace lumisa::state
