#pragma once

// When a backend draws: only when the stage would look different from the frame it drew last
// (the stage's generation moved, or it is another stage), or when the backend lost that frame
// itself (a window exposed or resized, an image that arrived). A still screen draws nothing.

#include <cstdint>
#include <memory>

#include "platform/scene/stage.h"

namespace lumisa::platform {

class FrameGate {
 public:
  bool due(const Stage& stage) const {
    return redraw_ || stage.generation() != generation_ || root_.expired() ||
           root_.lock().get() != &stage.root();
  }
  void drawn(const Stage& stage) {
    generation_ = stage.generation();
    root_ = stage.root().weak_from_this();
    redraw_ = false;
    ++frames_;
  }
  // The next frame is drawn whatever the stage says.
  void redraw() { redraw_ = true; }
  // Frames drawn so far.
  uint64_t frames() const { return frames_; }

 private:
  uint64_t generation_ = 0;
  std::weak_ptr<const Node> root_;
  bool redraw_ = true;
  uint64_t frames_ = 0;
};

}  // namespace lumisa::platform
