#pragma once

// The adverts as the screens see them: they hide the banner in their set-ups, and the advert wait
// clip, wherever a layout places it, shows the full-screen advert and then the banner again.

#include "platform/scene/clip.h"

namespace lumisa::state {

class Adverts {
 public:
  virtual ~Adverts() = default;
  virtual void show_banner() = 0;
  virtual void hide_banner() = 0;
  // Attaches the wait clip's set-ups; called by the set-up of the state that holds it, before the
  // clip's own first state is entered.
  virtual void attach_wait_clip(platform::Clip& wait) = 0;
};

}  // namespace lumisa::state
