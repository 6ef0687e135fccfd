#pragma once

// The help screen, made for one showing: nine pages and a state past the last, which leads back
// to the title. The three controls are wired on every entry into page 1 (wiring again changes
// nothing) and stay wired on the later pages, where they live on.

#include <memory>

#include "platform/scene/clip.h"
#include "state/app_context.h"
#include "state/screen.h"

namespace lumisa::shell {

class HelpScreen : public state::Screen {
 public:
  explicit HelpScreen(state::AppContext& context) : c_(context) {}
  HelpScreen(const HelpScreen&) = delete;
  HelpScreen& operator=(const HelpScreen&) = delete;

  platform::ClipPtr make_clip() override;
  int first_state(const platform::Clip& clip) const override;

  void next_page();
  void previous_page();
  void return_to_title();

 private:
  void help_setup(platform::Clip& help);

  state::AppContext& c_;
  std::weak_ptr<platform::Clip> clip_;
};

}  // namespace lumisa::shell
