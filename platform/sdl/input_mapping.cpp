/*
 * Turns SDL events into the app's input and back. InputMapper::map takes one event at a time and
 * gives at most one input, with pointer positions taken through a Letterbox fitted afresh to the
 * window size passed in, so a resize needs no call of its own. Between calls the mapper keeps the
 * finger it follows and the files of an unfinished drop, so one mapper must see the events in the
 * order they came. events_for_input goes the other way, filling the fields that map() tests so
 * that its events pass the filters there.
 */
#include "platform/sdl/input_mapping.h"

#include <cmath>

namespace lumisa::platform::sdl {

Key key_for_scancode(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
      return Key::Back;
    case SDL_SCANCODE_MENU:
    case SDL_SCANCODE_APPLICATION:
      return Key::Menu;
    case SDL_SCANCODE_M:
      return Key::Mute;
    default:
      return Key::Other;
  }
}

SDL_Scancode scancode_for_key(Key key) {
  switch (key) {
    case Key::Back:
      return SDL_SCANCODE_ESCAPE;
    case Key::Menu:
      return SDL_SCANCODE_MENU;
    case Key::Mute:
      return SDL_SCANCODE_M;
    case Key::Other:
      break;
  }
  // Space is not a key that key_for_scancode names, so it comes back as Key::Other and the round
  // trip holds for all four keys.
  return SDL_SCANCODE_SPACE;
}

namespace {

InputEvent pointer(InputKind kind, const Letterbox& box, double x, double y) {
  InputEvent e;
  e.kind = kind;
  e.point = box.to_design({x, y});
  return e;
}

}  // namespace

std::optional<InputEvent> InputMapper::map(const SDL_Event& event, int window_w, int window_h) {
  const Letterbox box = Letterbox::fit(window_w, window_h);
  switch (event.type) {
    case SDL_QUIT:
      return InputEvent{InputKind::Quit, {}, Key::Other};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE)
        return InputEvent{InputKind::Quit, {}, Key::Other};
      return std::nullopt;
    case SDL_KEYDOWN:
      if (event.key.repeat) return std::nullopt;
      return InputEvent{InputKind::Key, {}, key_for_scancode(event.key.keysym.scancode)};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return std::nullopt;
      return pointer(event.type == SDL_MOUSEBUTTONDOWN ? InputKind::Press : InputKind::Release, box,
                     event.button.x, event.button.y);
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !(event.motion.state & SDL_BUTTON_LMASK))
        return std::nullopt;
      return pointer(InputKind::Move, box, event.motion.x, event.motion.y);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      if (f.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;
      if (event.type == SDL_FINGERDOWN) {
        if (finger_) return std::nullopt;
        finger_ = f.fingerId;
      } else if (finger_ != f.fingerId) {
        // An empty finger_ equals no id, so a motion or lift with no finger followed is dropped
        // here along with those of a second finger.
        return std::nullopt;
      }
      InputKind kind = InputKind::Move;
      if (event.type == SDL_FINGERDOWN) kind = InputKind::Press;
      if (event.type == SDL_FINGERUP) {
        kind = InputKind::Release;
        finger_.reset();
      }
      // SDL gives touch positions as fractions of the window: 0.25 across a window 800 wide is
      // 200, the units the letterbox expects.
      return pointer(kind, box, static_cast<double>(f.x) * window_w,
                     static_cast<double>(f.y) * window_h);
    }
    case SDL_DROPBEGIN:
      dropping_ = true;
      dropped_.clear();
      return std::nullopt;
    case SDL_DROPFILE: {
      if (!event.drop.file) return std::nullopt;
      std::filesystem::path path(event.drop.file);
      // The path holds its own copy of the name, so SDL's string can go before the path is stored.
      SDL_free(event.drop.file);
      if (dropping_) {
        dropped_.push_back(std::move(path));
        return std::nullopt;
      }
      // A system that names no beginning drops one file at a time.
      InputEvent drop{InputKind::Drop, {}, Key::Other};
      drop.dropped.push_back(std::move(path));
      return drop;
    }
    case SDL_DROPTEXT:
      SDL_free(event.drop.file);
      return std::nullopt;
    case SDL_DROPCOMPLETE: {
      // A drop of text alone leaves dropped_ empty, and then its end gives no input.
      const bool any = dropping_ && !dropped_.empty();
      dropping_ = false;
      if (!any) return std::nullopt;
      InputEvent drop{InputKind::Drop, {}, Key::Other};
      drop.dropped = std::move(dropped_);
      dropped_.clear();
      return drop;
    }
    default:
      return std::nullopt;
  }
}

std::vector<SDL_Event> events_for_input(const InputEvent& input, const Letterbox& box,
                                        Uint32 window_id) {
  std::vector<SDL_Event> out;
  SDL_Event e;
  // Zeroing leaves button.which and motion.which at 0, not SDL_TOUCH_MOUSEID, so map() does not
  // take these for copies of a touch.
  SDL_zero(e);
  const Point p = box.to_window(input.point);
  const Sint32 x = static_cast<Sint32>(std::lround(p.x));
  const Sint32 y = static_cast<Sint32>(std::lround(p.y));
  switch (input.kind) {
    case InputKind::Press:
    case InputKind::Release:
      e.type = input.kind == InputKind::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = window_id;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = input.kind == InputKind::Press ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
      out.push_back(e);
      break;
    case InputKind::Move:
      // A script's move is a finger sliding on the glass: the button is held.
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = window_id;
      e.motion.state = SDL_BUTTON_LMASK;
      e.motion.x = x;
      e.motion.y = y;
      out.push_back(e);
      break;
    case InputKind::Key:
      e.type = SDL_KEYDOWN;
      e.key.windowID = window_id;
      e.key.state = SDL_PRESSED;
      e.key.keysym.scancode = scancode_for_key(input.key);
      e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
      out.push_back(e);
      // The release reuses the scancode set above; map() ignores key-ups, so the pair arrives as
      // one input.
      e.type = SDL_KEYUP;
      e.key.state = SDL_RELEASED;
      out.push_back(e);
      break;
    case InputKind::Quit:
      e.type = SDL_QUIT;
      out.push_back(e);
      break;
    case InputKind::Drop:
      // As a file manager drops: a beginning, one event per file, the end.
      e.type = SDL_DROPBEGIN;
      e.drop.windowID = window_id;
      out.push_back(e);
      for (const std::filesystem::path& path : input.dropped) {
        e.type = SDL_DROPFILE;
        // Each event gets its own copy, since map() frees the string with SDL_free; the paths in
        // the input stay untouched.
        e.drop.file = SDL_strdup(path.c_str());
        out.push_back(e);
      }
      e.type = SDL_DROPCOMPLETE;
      // The union still holds the last file's pointer, which the end event must not carry as well:
      // that string belongs to the event before it.
      e.drop.file = nullptr;
      out.push_back(e);
      break;
  }
  return out;
}

}  // namespace lumisa::platform::sdl
