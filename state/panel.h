#pragma once

// One shape for a panel: a clip made from a layout, shown over a screen until it closes. It is
// either a part of its screen's own clip, shown and hidden in place (the exit panel), or a card of
// its own, made anew for each opening and put over everything on the stage (the parental gate),
// which belongs to no screen and stays over a change of screen until it closes.
//
// open() and close() are the one place where a panel comes and goes. Closing drops what it
// registered for that showing (closed()); its screen leaving drops what it registered outside its
// clip (left()). A card's handlers go with the card, which is let go only after the event that
// closed it, as its own handler may be running.

#include <memory>

#include "platform/scene/clip.h"
#include "platform/scene/stage.h"

namespace lumisa::state {

class Panel {
 public:
  virtual ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  bool is_open() const;
  // Hides a part, or takes the card shown now off the stage; then closed() runs. Nothing when the
  // panel has no clip.
  void close();
  // Its screen is leaving: left() drops what the panel registered outside its clip, open or not;
  // a part goes with the screen's clip.
  void leave();

 protected:
  // A part of its screen's clip.
  explicit Panel(platform::Clip& part);
  // A card of its own over everything on `stage`.
  explicit Panel(platform::Stage& stage);

  // A part: shown in place (again when it is shown already), then opened() runs.
  void open();
  // A card: `card` goes over everything on the stage in place of the one shown now, which closes
  // first; then opened() runs.
  void open(platform::ClipPtr card);
  // A part the layout shows until its own set-up hides it: closed without closed(), as the
  // layout's states stand as they are.
  void start_closed();

  // The panel's clip: the part, or the card shown now; nullptr when there is none.
  platform::Clip* clip() const;

  virtual void opened(platform::Clip&) {}
  virtual void closed() {}
  virtual void left() {}

 private:
  platform::Stage* stage_ = nullptr;  // a card's; a part has none
  std::weak_ptr<platform::Clip> part_;
  platform::ClipPtr card_;
};

}  // namespace lumisa::state
