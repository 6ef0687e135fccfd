#pragma once

// One shape for every screen (a panel over one has its own, state/panel.h): an object made for one
// showing. It makes its clip from its layout with its set-ups attached, and leaves when another
// screen replaces it. The root owns the shown one and lets it go only after the event that replaced
// it has been handled, together with its node, so no handler of a screen that is gone ever runs.

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/trace.h"
#include "platform/scene/clip.h"

namespace lumisa::state {

class Screen {
 public:
  virtual ~Screen() = default;
  // This showing's clip with its set-ups attached, not yet started; nullptr when its layout is
  // missing from the pack.
  virtual platform::ClipPtr make_clip() = 0;
  // The state the clip starts on.
  virtual int first_state(const platform::Clip& clip) const = 0;
  // Another screen replaced this one: drop what it registered outside its own clip.
  virtual void leave() {}
  // The back or menu key while this screen is shown and the back key acts (back_key_ignored is 0).
  virtual void back_key() {}
};

// The state of `label`, or the first state when the layout has no such label.
int state_or_first(const platform::Clip& clip, std::string_view label);

// Attaches `setup` to the state labelled `label` of a screen clip, writing the `enter SCREEN
// LABEL` trace line as it starts. Returns the state, or 0 when the clip has no such label.
int attach_traced_setup(platform::Clip& clip, platform::Trace& trace, std::string_view screen,
                        std::string_view label, std::function<void(platform::Clip&)> setup);

}  // namespace lumisa::state
