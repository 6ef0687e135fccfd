#pragma once

// The 38 surah button clips on the strip, their sub-menus, and what each sub-button selects.
//
// Ordering rule of one tap on a sub-button (bubbling gives it): press (the open clip's own press
// handler, then the strip's on_strip_press), release (the strip's on_strip_release measures the
// gesture), click (the sub-button's own handler sets the selection fields, then on_clip_click on
// its clip starts the animation). So the fields are set before the clip plays, and the tap test
// sees this gesture.
//
// The clips' state set-ups are attached by the index set-up; they run after it, because the
// clips' first entries were queued after the screen's own.

#include <array>
#include <memory>
#include <string>

#include "catalogue/selection_table.h"
#include "index/strip.h"
#include "platform/scene/clip.h"
#include "state/app_context.h"
#include "state/surah_choice.h"

namespace lumisa::index {

inline constexpr size_t kSurahButtons = catalogue::kSelectionRows.size();

// The states of one clip, from its labels (a layout without them falls back on the usual order).
struct ClipStates {
  int closed = 1;
  int chosen = 2;   // single-part clips
  int opening = 2;  // clips with parts
  int open = 2 + catalogue::kOpeningAnimationSteps;
  int closing = 3 + catalogue::kOpeningAnimationSteps;
  int end = 3 + catalogue::kOpeningAnimationSteps + catalogue::kClosingAnimationSteps;
  static ClipStates of(const platform::Clip& clip);
};

class SurahSelection {
 public:
  SurahSelection(state::AppContext& context, IndexStrip& strip) : c_(context), strip_(strip) {}

  // The button portion of the index set-up, after back_key_ignored and the exit button:
  // on_clip_click on every clip, each sub-button's handler, the clips' state set-ups, the return
  // button. `bl` may be null (a layout without the strip): then only the return button is wired.
  void setup(platform::Node& screen, platform::Node* bl);

  // Click anywhere in a clip.
  void on_clip_click(platform::Clip& clip);
  // The click handler of sub-button btn1sub<sub_button> of the clip of `row`: sets the fields of
  // the selection table's rule, and the snap position when the gesture was a tap.
  void select(const catalogue::SelectionRow& row, int sub_button);
  // Click of the index's return button.
  void on_return_button();

  // Held by the strip, shared by all clips: 0 closes an open sub-menu, 1 means a part was chosen.
  // It counts only for the gesture whose press set it: any other press on the strip puts it
  // back to 0, so a part pressed and slid off from never chooses later.
  int section_choice() const { return select_section_; }

 private:
  void attach_states(platform::Clip& clip, const catalogue::SelectionRow& row);
  void attach_press_handlers(platform::Clip& clip, const catalogue::SelectionRow& row);
  void show_all_clips(bool visible);
  void go_to_surah_screen();
  // The lead hint waits while a sub-menu is open over it, and goes on once it has closed.
  void pause_hint();
  void resume_hint();

  state::AppContext& c_;
  IndexStrip& strip_;
  int select_section_ = 0;
  // What the sub-buttons chose last, handed to the surah screen.
  state::SurahChoice chosen_;
  bool set_by_this_press_ = false;
  // What the end state acts on: section_choice as it stood at the click that began the closing.
  int closing_select_ = 0;
  bool hint_paused_ = false;
  std::array<std::weak_ptr<platform::Clip>, kSurahButtons> clips_;
};

}  // namespace lumisa::index
