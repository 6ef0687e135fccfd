#pragma once

// Objects that code (not a layout) puts on the shown screen: the verse picture, the stars, gifts,
// the seek bar, downloaded images. Putting them on and taking them off goes through here so that
// every such move is traced, and so that "is it on the screen" has one answer.

#include <memory>
#include <string>

#include "platform/base/trace.h"
#include "platform/scene/node.h"
#include "platform/scene/stage.h"

namespace lumisa::state {

class ScreenObjects {
 public:
  ScreenObjects(platform::Stage& stage, platform::Trace& trace) : stage_(stage), trace_(trace) {}

  // Puts `node` on the shown screen in front of everything there (moving it to the front when it
  // is there already) and traces it at its current position.
  void put_on_screen(const std::shared_ptr<platform::Node>& node);
  // Puts `node` in front inside `parent`, a part of the shown screen, untraced: the caller places
  // it and then traces it with trace_add.
  void put_inside(platform::Node& parent, const std::shared_ptr<platform::Node>& node);
  // Traces a node put on the screen earlier whose position has been set since.
  void trace_add(const platform::Node& node);
  // Takes `node` off the screen when it is on it; false when it was not.
  bool take_off_screen(const std::shared_ptr<platform::Node>& node);
  // On the shown screen (directly, as code puts objects there).
  bool on_screen(const std::shared_ptr<platform::Node>& node) const;

 private:
  platform::Stage& stage_;
  platform::Trace& trace_;
};

// How the trace names a code-made object: its name, or "-".
std::string trace_name(const platform::Node& node);

}  // namespace lumisa::state
