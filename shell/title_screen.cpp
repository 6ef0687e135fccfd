#include "shell/title_screen.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "catalogue/code_words.h"
#include "catalogue/screen_controls.h"
#include "platform/scene/layout.h"
#include "platform/scene/text_field.h"
#include "state/code_words.h"

namespace lumisa::shell {

namespace {
using platform::EventType;
using platform::PointerEvent;

// The start-up state's move on into the title state. Each showing takes its handler away when it
// leaves, so a second start-up before the first tick registers its own and is not left waiting
// on a stale one.
constexpr const char* kStartupToTitle = "startupToTitle";

// The line that tells a parent the verses are tones, and how to hear real recitations instead.
constexpr const char* kPlaceholderNote = "placeholderNote";

// What the note says, or nothing when every verse has a recording.
std::string placeholder_note(const platform::AssetPack& pack, platform::LayoutLibrary& layouts) {
  int verses = 0, tones = 0;
  for (const std::string& name : pack.sound_names()) {
    if (!name.starts_with('_')) continue;
    ++verses;
    if (const platform::SoundInfo* info = pack.sound(name); info && info->placeholder) ++tones;
  }
  if (tones == 0) return {};
  // The note's words (the CodeWords layout's) say how a grown-up adds a reciter.
  return state::code_words(
      layouts, tones == verses ? catalogue::kAllTonesWords : catalogue::kSomeTonesWords);
}

// The line that tells a parent the verses are tones, and how to hear real recitations instead.
std::shared_ptr<platform::TextField> make_note(const std::string& text,
                                               const platform::LayoutLibrary& layouts) {
  auto note = std::make_shared<platform::TextField>(kPlaceholderNote);
  platform::TextStyle style;
  style.color = 0xffffff;
  // 14, the least a child (or a parent) reads at 850 x 480.
  style.size = 14;
  note->set_base_style(style);
  note->set_align(platform::TextAlign::Center);
  // Two lines, clear of the exit button and above the logo; Amiri's lines are taller than the
  // sans face's.
  note->set_box(560, layouts.text_font() == "arabic" ? 66 : 38);
  note->set_background(0x3b2a5c);
  note->set_position(145, 2);
  note->set_right_to_left(layouts.right_to_left());
  note->set_font(layouts.text_font());
  note->set_text(text);
  return note;
}
constexpr const char* kHoldRing = "parentsHoldRing";
constexpr const char* kHoldTick = "parentsHoldTick";
constexpr const char* kHoldEnd = "parentsHoldEnd";
}  // namespace

TitleScreen::TitleScreen(state::AppContext& context, promo::Advertising& ads,
                         std::function<void(platform::KeyEvent&)> key_handler)
    : c_(context), ads_(ads), key_handler_(std::move(key_handler)) {}

platform::ClipPtr TitleScreen::make_clip() {
  platform::ClipPtr title = c_.services.layouts.make_clip(catalogue::kTitleScreen);
  if (!title) return nullptr;
  clip_ = title;
  platform::Trace& trace = c_.services.trace;
  state::attach_traced_setup(*title, trace, catalogue::kTitleScreen, catalogue::kStartupState,
                             [this](platform::Clip& clip) { startup_setup(clip); });
  state::attach_traced_setup(*title, trace, catalogue::kTitleScreen, catalogue::kTitleState,
                             [this](platform::Clip& clip) { title_setup(clip); });
  return title;
}

int TitleScreen::first_state(const platform::Clip& clip) const {
  return state::state_or_first(clip, catalogue::kStartupState);
}

void TitleScreen::leave() {
  c_.services.stage.root().off(EventType::Tick, kStartupToTitle);
  end_hold();
}

void TitleScreen::startup_setup(platform::Clip& title) {
  ads_.setup();
  title.stop();
  c_.services.stage.root().on(EventType::Tick, kStartupToTitle, [this](const PointerEvent&) {
    c_.services.stage.root().off(EventType::Tick, kStartupToTitle);
    if (auto clip = clip_.lock()) clip->goto_and_stop(catalogue::kTitleState);
  });
}

void TitleScreen::title_setup(platform::Clip& title) {
  platform::Services& sv = c_.services;
  ads_.hide_banner();
  if (platform::Node* apps = title.find(catalogue::kOurAppsButton)) {
    apps->on(EventType::Release, "fl_GoogolePlayButton2",
             [this](const PointerEvent&) { c_.links.open(c_.services.settings.developer_page); });
  }
  c_.state.back_key_ignored = 1;
  if (platform::Node* exit = title.find(catalogue::kTitleExitButton)) {
    exit->on(EventType::Press, "fl_CloseWindow2",
             [&sv](const PointerEvent&) { sv.application.quit(); });
  }
  sv.keys.add("onKeyDown1", key_handler_);
  // Beside the layout's objects, for the parent: a child never needs to read it.
  if (const std::string note = placeholder_note(sv.pack, sv.layouts);
      !note.empty() && !title.find(kPlaceholderNote))
    title.add_child(make_note(note, sv.layouts));
  title.stop();
  if (platform::Node* start = title.find(catalogue::kStartButton))
    start->on(EventType::Click, "fl_Start", [this](const PointerEvent&) { on_start_button(); });
  if (platform::Node* help = title.find(catalogue::kHelpButton))
    help->on(EventType::Click, "fl_HELP", [this](const PointerEvent&) { on_help_button(); });
  if (platform::Node* logo = title.find(catalogue::kTitleLogo))
    logo->on(EventType::Press, "parentsHold", [this](const PointerEvent&) { start_hold(); });
}

platform::Clip* TitleScreen::hold_ring() const {
  auto clip = clip_.lock();
  return clip ? dynamic_cast<platform::Clip*>(clip->find(kHoldRing)) : nullptr;
}

void TitleScreen::show_hold(int ticks) const {
  platform::Clip* ring = hold_ring();
  if (!ring) return;
  // Its last step is reached as the hold is: step k of n after k / n of the hold's ticks.
  const int steps = ring->state_count();
  ring->goto_and_stop(std::clamp(ticks * steps / catalogue::kParentsHoldTicks, 1, steps));
  ring->set_visible(true);
}

void TitleScreen::start_hold() {
  platform::Node& root = c_.services.stage.root();
  held_ticks_ = 0;
  show_hold(0);
  root.on(EventType::Tick, kHoldTick, [this](const PointerEvent&) {
    show_hold(++held_ticks_);
    if (held_ticks_ < catalogue::kParentsHoldTicks) return;
    end_hold();
    c_.flow.show_parents();
  });
  root.on(EventType::Release, kHoldEnd, [this](const PointerEvent&) { end_hold(); });
  root.on(EventType::Move, kHoldEnd, [this](const PointerEvent& e) {
    auto clip = clip_.lock();
    platform::Node* logo = clip ? clip->find(catalogue::kTitleLogo) : nullptr;
    if (!logo || !logo->stage_bounds().contains(e.stage_point)) end_hold();
  });
}

void TitleScreen::end_hold() {
  platform::Node& root = c_.services.stage.root();
  root.off(EventType::Tick, kHoldTick);
  root.off(EventType::Release, kHoldEnd);
  root.off(EventType::Move, kHoldEnd);
  if (platform::Clip* ring = hold_ring()) {
    ring->set_visible(false);
    ring->goto_and_stop(1);
  }
}

void TitleScreen::on_start_button() {
  c_.flow.show_index();
}

void TitleScreen::on_help_button() {
  c_.flow.show_help_first_page();
}

}  // namespace lumisa::shell
