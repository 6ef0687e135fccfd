#pragma once

// SDL events to platform input, and platform input back to SDL events for injection.
//
// A touch screen and a mouse both drive the one pointer. SDL also synthesises mouse events from
// touches (and touches from the mouse on some systems); those copies are dropped so that a finger
// is one press, not two. Only the first finger down is the pointer until it lifts. Motion with no
// button held is dropped: on a phone there is no pointer between touches, and the app never
// expects a move without one.

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/sdl/letterbox.h"
#include "platform/services/backend.h"

namespace lumisa::platform::sdl {

Key key_for_scancode(SDL_Scancode code);
SDL_Scancode scancode_for_key(Key key);

class InputMapper {
 public:
  // `window_w` x `window_h` is the window size in the units of mouse coordinates. A drop's file
  // name is freed here, as SDL asks of whoever takes the event.
  std::optional<InputEvent> map(const SDL_Event& event, int window_w, int window_h);

 private:
  std::optional<SDL_FingerID> finger_;
  // The files of a drop under way: SDL names them one event each, between a begin and a complete.
  bool dropping_ = false;
  std::vector<std::filesystem::path> dropped_;
};

// The SDL events that make `input` arrive through map() as a person's would: mouse events at the
// window point of the design point (whole pixels, as a real mouse reports), a key down and up, or
// a quit.
std::vector<SDL_Event> events_for_input(const InputEvent& input, const Letterbox& box,
                                        Uint32 window_id);

}  // namespace lumisa::platform::sdl
