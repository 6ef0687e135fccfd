#pragma once

// The title screen, made for one showing. Its start-up state runs the advertising set-up and moves
// on by itself into the title state on the next display tick; the title state wires start, help,
// more apps and exit, and registers the app-wide key handler.

#include <functional>
#include <memory>

#include "platform/scene/clip.h"
#include "platform/services/keys.h"
#include "promo/advertising.h"
#include "state/app_context.h"
#include "state/screen.h"

namespace lumisa::shell {

class TitleScreen : public state::Screen {
 public:
  // `key_handler` is the app-wide on_key_down, registered by the title state's set-up.
  TitleScreen(state::AppContext& context, promo::Advertising& ads,
              std::function<void(platform::KeyEvent&)> key_handler);
  TitleScreen(const TitleScreen&) = delete;
  TitleScreen& operator=(const TitleScreen&) = delete;

  platform::ClipPtr make_clip() override;
  int first_state(const platform::Clip& clip) const override;
  void leave() override;

  void on_start_button();
  void on_help_button();

 private:
  void startup_setup(platform::Clip& title);
  void title_setup(platform::Clip& title);
  // Holding the logo for two seconds leads to the parents' corner; lifting the finger or sliding
  // it off the logo before then does nothing.
  void start_hold();
  void end_hold();
  // The ring around the logo that fills while it is held: shown at the step `ticks` of the hold
  // reach; hidden again when the hold ends.
  platform::Clip* hold_ring() const;
  void show_hold(int ticks) const;

  state::AppContext& c_;
  promo::Advertising& ads_;
  std::function<void(platform::KeyEvent&)> key_handler_;
  std::weak_ptr<platform::Clip> clip_;
  int held_ticks_ = 0;
};

}  // namespace lumisa::shell
