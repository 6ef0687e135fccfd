/*
 * Finds clip states by label, where 0 means the label is absent, and wraps set-ups so that each
 * writes its trace line first.
 */
#include "state/screen.h"

#include <utility>

namespace lumisa::state {

int state_or_first(const platform::Clip& clip, std::string_view label) {
  const int state = clip.state_of(label);
  return state ? state : 1;
}

int attach_traced_setup(platform::Clip& clip, platform::Trace& trace, std::string_view screen,
                        std::string_view label, std::function<void(platform::Clip&)> setup) {
  const int state = clip.state_of(label);
  if (state == 0) return 0;
  std::string line = "enter " + std::string(screen) + " " + std::string(label);
  // The line is built once and owned by the handler, but trace is captured by reference and must
  // outlive it.
  clip.set_setup(state,
                 [&trace, line = std::move(line), setup = std::move(setup)](platform::Clip& c) {
                   trace.line(line);
                   setup(c);
                 });
  return state;
}

}  // namespace lumisa::state
