/*
 * Checks the way from raw SDL events to the app's input, and back again. Letterbox fits the 850 x
 * 480 design into a window with one scale and even bars, and InputMapper uses the window size
 * passed with each event to give an input in design units, or nothing. The mapper remembers things
 * between events, such as which finger is the pointer and the files of an unfinished drop, so one
 * gesture has to go through one mapper in order. events_for_input goes the other way, and feeding
 * its events to a mapper ties the two directions together.
 */
#include "platform/sdl/input_mapping.h"
#include "platform/sdl/sdl_backend.h"

#include <gtest/gtest.h>

#include "platform/sdl/letterbox.h"

namespace lumisa::platform::sdl {
namespace {

struct WindowCase {
  int w, h;
  double scale, offset_x, offset_y;
};

// Wider windows get bars left and right, taller ones above and below.
const WindowCase kWindows[] = {
    {850, 480, 1, 0, 0},
    {1700, 960, 2, 0, 0},
    {1920, 1080, 2.25, 3.75, 0},
    {1024, 768, 1024 / 850.0, 0, (768 - 480 * 1024 / 850.0) / 2},
    {2000, 480, 1, 575, 0},
    {480, 850, 480 / 850.0, 0, (850 - 480 * 480 / 850.0) / 2},
    {425, 240, 0.5, 0, 0},
    // Common displays: a stage of 1275 x 720 in 1280 x 720, of 1360 x 768 in 1366 x 768.
    {1280, 720, 1.5, 2.5, 0},
    {1366, 768, 1.6, 3, 0},
};

TEST(Letterbox, FitsTheDesignIntoEveryWindowKeepingItsShape) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Letterbox box = Letterbox::fit(c.w, c.h);
    EXPECT_DOUBLE_EQ(box.scale, c.scale);
    EXPECT_NEAR(box.offset_x, c.offset_x, 1e-9);
    EXPECT_NEAR(box.offset_y, c.offset_y, 1e-9);
    // The design's corners land on the view's corners, and the bars are even.
    const Point top_left = box.to_window({0, 0});
    const Point bottom_right = box.to_window({kDesignWidth, kDesignHeight});
    EXPECT_NEAR(top_left.x, c.w - bottom_right.x, 1e-9);
    EXPECT_NEAR(top_left.y, c.h - bottom_right.y, 1e-9);
    // The stage has to span the full width or the full height; without this check a scale that is
    // too small, with even bars all round, would pass the two above.
    EXPECT_TRUE(std::abs(bottom_right.x - top_left.x - c.w) < 1e-9 ||
                std::abs(bottom_right.y - top_left.y - c.h) < 1e-9);
    // Fractional points are included because the mapping must not round: the way there and back
    // has to give the same point.
    for (const Point p : {Point{0, 0}, Point{425, 240}, Point{849.5, 479.5}, Point{12.25, 400}}) {
      const Point back = box.to_design(box.to_window(p));
      EXPECT_NEAR(back.x, p.x, 1e-9);
      EXPECT_NEAR(back.y, p.y, 1e-9);
    }
  }
}

// A window with no size would give a scale of zero, and to_design could not undo that, so a scale
// of 1 stands in.
TEST(Letterbox, ADegenerateWindowMapsOneToOne) {
  const Letterbox box = Letterbox::fit(0, 0);
  EXPECT_EQ(box.scale, 1);
  EXPECT_EQ(box.to_design({10, 20}).x, 10);
}

TEST(KeyMapping, BackAndMenuKeysAndTheRest) {
  // Keys without a role of their own still come through as Key::Other instead of being dropped.
  // Each row is tried on the plain lookup and on a whole event.
  const std::pair<SDL_Scancode, Key> table[] = {
      {SDL_SCANCODE_ESCAPE, Key::Back},     {SDL_SCANCODE_AC_BACK, Key::Back},
      {SDL_SCANCODE_MENU, Key::Menu},       {SDL_SCANCODE_APPLICATION, Key::Menu},
      {SDL_SCANCODE_BACKSPACE, Key::Other}, {SDL_SCANCODE_A, Key::Other},
      {SDL_SCANCODE_RETURN, Key::Other},    {SDL_SCANCODE_AC_HOME, Key::Other},
      {SDL_SCANCODE_M, Key::Mute},
  };
  InputMapper mapper;
  for (const auto& [code, key] : table) {
    SCOPED_TRACE(SDL_GetScancodeName(code));
    EXPECT_EQ(key_for_scancode(code), key);
    SDL_Event e;
    // SDL_Event is a union that starts out uninitialised; clearing it keeps stray values out of
    // fields such as repeat.
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    const auto mapped = mapper.map(e, 850, 480);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->kind, InputKind::Key);
    EXPECT_EQ(mapped->key, key);
    // A held key repeating is not a second press, and letting go is nothing.
    e.key.repeat = 1;
    EXPECT_FALSE(mapper.map(e, 850, 480));
    e.key.repeat = 0;
    e.type = SDL_KEYUP;
    EXPECT_FALSE(mapper.map(e, 850, 480));
  }
}

// F11 works without a modifier, while Return and keypad Enter need either Alt key. A repeat is
// refused, as holding the key down would otherwise keep switching back and forth.
TEST(KeyMapping, F11AndAltReturnSwitchFullScreenAndNothingElseDoes) {
  struct Case {
    SDL_Scancode code;
    Uint16 mod;
    Uint8 repeat;
    bool toggles;
  } cases[] = {
      {SDL_SCANCODE_F11, KMOD_NONE, 0, true},     {SDL_SCANCODE_RETURN, KMOD_LALT, 0, true},
      {SDL_SCANCODE_RETURN, KMOD_RALT, 0, true},  {SDL_SCANCODE_KP_ENTER, KMOD_LALT, 0, true},
      {SDL_SCANCODE_RETURN, KMOD_NONE, 0, false}, {SDL_SCANCODE_RETURN, KMOD_LCTRL, 0, false},
      {SDL_SCANCODE_F11, KMOD_NONE, 1, false},    {SDL_SCANCODE_F10, KMOD_NONE, 0, false},
      {SDL_SCANCODE_M, KMOD_LALT, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.code));
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = c.code;
    e.key.keysym.mod = c.mod;
    e.key.repeat = c.repeat;
    EXPECT_EQ(toggles_full_screen(e), c.toggles) << "mod " << c.mod;
    e.type = SDL_KEYUP;
    EXPECT_FALSE(toggles_full_screen(e)) << "letting go";
  }
}

TEST(InputMapper, ClosingTheWindowQuits) {
  InputMapper mapper;
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_QUIT;
  // Mapping the same event twice gives the same answer, so quitting doesn't depend on anything the
  // mapper remembers.
  ASSERT_TRUE(mapper.map(e, 850, 480));
  EXPECT_EQ(mapper.map(e, 850, 480)->kind, InputKind::Quit);
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_TRUE(mapper.map(e, 850, 480));
  EXPECT_EQ(mapper.map(e, 850, 480)->kind, InputKind::Quit);
  // A resize needs no input of its own, because the window size is passed along with each call to
  // map.
  e.window.event = SDL_WINDOWEVENT_RESIZED;
  EXPECT_FALSE(mapper.map(e, 850, 480));
}

// Motion and button events are different members of the SDL_Event union, so the fields have to be
// written through the one that fits the type. By default the left button is held, which makes a
// motion a drag.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint32 state = SDL_BUTTON_LMASK) {
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x, e.motion.y = y, e.motion.which = which, e.motion.state = state;
  } else {
    e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
  }
  return e;
}

// Positions run from 0 to 1 across the window. The touch id names the device, by which the mapper
// tells real touches from those SDL makes out of the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(InputMapper, MouseAndTouchLandInDesignUnits) {
  InputMapper mapper;
  // 1920 x 1080: scale 2.25, bars of 3.75 px left and right.
  auto press = mapper.map(mouse(SDL_MOUSEBUTTONDOWN, 3 + 225, 450), 1920, 1080);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->kind, InputKind::Press);
  EXPECT_NEAR(press->point.x, (228 - 3.75) / 2.25, 1e-9);
  EXPECT_NEAR(press->point.y, 200, 1e-9);

  auto move = mapper.map(mouse(SDL_MOUSEMOTION, 960, 540), 1920, 1080);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->kind, InputKind::Move);
  EXPECT_NEAR(move->point.x, 425, 1e-9);
  EXPECT_NEAR(move->point.y, 240, 1e-9);

  auto release = mapper.map(mouse(SDL_MOUSEBUTTONUP, 0, 1080), 1920, 1080);
  ASSERT_TRUE(release);
  EXPECT_EQ(release->kind, InputKind::Release);
  // (0 - 3.75) / 2.25 is about -1.67. The release is passed on without being clamped or dropped,
  // so a press that began on the stage still gets its end.
  EXPECT_LT(release->point.x, 0);  // in the bar: off the stage, where nothing is hit

  // Touch coordinates are fractions of the window.
  auto down = mapper.map(finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f), 1024, 768);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->kind, InputKind::Press);
  const Letterbox box = Letterbox::fit(1024, 768);
  EXPECT_NEAR(down->point.x, 425, 1e-4);
  EXPECT_NEAR(down->point.y, (192 - box.offset_y) / box.scale, 1e-4);
}

TEST(InputMapper, OneFingerIsThePointerAndSynthesisedCopiesAreDropped) {
  InputMapper mapper;
  ASSERT_TRUE(mapper.map(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), 850, 480));
  // A second finger, and the mouse events SDL makes from touches, are not the pointer.
  EXPECT_FALSE(mapper.map(finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), 850, 480));
  EXPECT_FALSE(mapper.map(finger(SDL_FINGERMOTION, 2, 0.8f, 0.9f), 850, 480));
  EXPECT_FALSE(mapper.map(finger(SDL_FINGERUP, 2, 0.8f, 0.9f), 850, 480));
  // Pixel 85, 48 is where the finger at 0.1, 0.1 went down, as SDL's own copy would have it. If it
  // were let through, one touch would press twice.
  EXPECT_FALSE(mapper.map(mouse(SDL_MOUSEBUTTONDOWN, 85, 48, SDL_TOUCH_MOUSEID), 850, 480));
  EXPECT_FALSE(mapper.map(mouse(SDL_MOUSEMOTION, 85, 48, SDL_TOUCH_MOUSEID), 850, 480));
  auto move = mapper.map(finger(SDL_FINGERMOTION, 1, 0.2f, 0.1f), 850, 480);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->kind, InputKind::Move);
  auto up = mapper.map(finger(SDL_FINGERUP, 1, 0.2f, 0.1f), 850, 480);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->kind, InputKind::Release);
  // Touches SDL makes from the mouse are dropped too: the mouse events themselves count.
  EXPECT_FALSE(mapper.map(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), 850, 480));
  // With the first finger up, the next one is the pointer.
  EXPECT_TRUE(mapper.map(finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), 850, 480));
}

TEST(InputMapper, HoveringAndOtherButtonsAreNoInput) {
  InputMapper mapper;
  // With no button held the motion is mere hovering, unlike the drags in the tests above.
  EXPECT_FALSE(mapper.map(mouse(SDL_MOUSEMOTION, 10, 10, 0, 0), 850, 480));
  SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  right.button.button = SDL_BUTTON_RIGHT;
  EXPECT_FALSE(mapper.map(right, 850, 480));
}

TEST(InjectedInput, ComesBackThroughTheMappingAsItWent) {
  const std::pair<int, int> windows[] = {{850, 480}, {1920, 1080}, {1024, 768}, {640, 480}};
  // The Move has to be rebuilt with a button held, because the mapper drops motion without one.
  const InputEvent inputs[] = {
      {InputKind::Press, {100, 200}, Key::Other},
      {InputKind::Move, {425.5, 17.25}, Key::Other},
      {InputKind::Release, {849, 479}, Key::Other},
      {InputKind::Key, {}, Key::Back},
      {InputKind::Key, {}, Key::Menu},
      {InputKind::Key, {}, Key::Other},
      {InputKind::Quit, {}, Key::Other},
  };
  for (const auto& [w, h] : windows) {
    const Letterbox box = Letterbox::fit(w, h);
    // A new mapper for each window size, so nothing remembered from the last round carries over.
    InputMapper mapper;
    for (const InputEvent& in : inputs) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " kind " +
                   std::to_string(static_cast<int>(in.kind)));
      std::vector<InputEvent> out;
      for (const SDL_Event& e : events_for_input(in, box, 1)) {
        if (auto m = mapper.map(e, w, h)) out.push_back(*m);
      }
      // However many events an input is turned into, the mapper has to make exactly one input of
      // them.
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0].kind, in.kind);
      EXPECT_EQ(out[0].key, in.key);
      // Whole window pixels, as a real mouse gives: within half a pixel.
      EXPECT_NEAR(out[0].point.x, in.point.x, 0.5 / box.scale + 1e-9);
      EXPECT_NEAR(out[0].point.y, in.point.y, 0.5 / box.scale + 1e-9);
    }
  }
}

// A drop arrives as one input whatever the system's events: a file manager's begin, files and
// complete, or a lone file from a system that names no beginning. Each name is freed as taken.
TEST(InputMapping, ADropIsOneInputOfAllItsFiles) {
  InputMapper mapper;
  InputEvent drop;
  drop.kind = InputKind::Drop;
  drop.dropped = {"/home/a/Mum/078001.mp3", "/home/a/Mum/078002.mp3", "/home/a/Dad"};
  std::vector<InputEvent> out;
  // The mapper gathers the names across these events and returns a single input with all three
  // paths in their order.
  for (const SDL_Event& e : events_for_input(drop, Letterbox::fit(850, 480), 1))
    if (auto m = mapper.map(e, 850, 480)) out.push_back(*m);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, InputKind::Drop);
  EXPECT_EQ(out[0].dropped, drop.dropped);

  SDL_Event lone{};
  lone.type = SDL_DROPFILE;
  // Allocated with SDL's own function because the mapper releases the name; a string literal here
  // could not be freed.
  lone.drop.file = SDL_strdup("/tmp/Family.zip");
  const auto one = mapper.map(lone, 850, 480);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->dropped, std::vector<std::filesystem::path>{"/tmp/Family.zip"});

  SDL_Event begin{}, complete{};
  begin.type = SDL_DROPBEGIN;
  complete.type = SDL_DROPCOMPLETE;
  // The same mapper has already taken two drops, so this also shows that no names from them are
  // left to turn up in an empty one.
  EXPECT_FALSE(mapper.map(begin, 850, 480));
  EXPECT_FALSE(mapper.map(complete, 850, 480)) << "a drop of nothing (text only) is no input";
}

}  // namespace
}  // namespace lumisa::platform::sdl
