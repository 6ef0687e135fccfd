#include "index/selection.h"

#include "catalogue/screen_controls.h"
#include "index/progress_marks.h"

namespace lumisa::index {

namespace {
using catalogue::kSelectionRows;
using catalogue::SelectionRow;
using platform::Clip;
using platform::EventType;
using platform::Node;
using platform::PointerEvent;

int state_or(const Clip& clip, std::string_view label, int fallback) {
  const int state = clip.state_of(label);
  return state ? state : fallback;
}
}  // namespace

// A label the clip lacks reads as 0 and leaves the default standing. Chosen and opening may both
// be 2, since a clip uses one or the other, depending on whether its row has parts.
ClipStates ClipStates::of(const Clip& clip) {
  ClipStates s;
  s.closed = state_or(clip, "closed", s.closed);
  s.chosen = state_or(clip, "chosen", s.chosen);
  s.opening = state_or(clip, "opening", s.opening);
  s.open = state_or(clip, "open", s.open);
  s.closing = state_or(clip, "closing", s.closing);
  s.end = state_or(clip, "end", s.end);
  return s;
}

void SurahSelection::setup(Node& screen, Node* bl) {
  select_section_ = 0;
  set_by_this_press_ = false;
  closing_select_ = 0;
  // The sub-buttons' press handlers run before the strip's (bubbling), so by now this press has
  // set section_choice or left it from an earlier gesture.
  if (bl) {
    bl->on(EventType::Press, "Select_Section_gesture", [this](const PointerEvent&) {
      if (!set_by_this_press_) select_section_ = 0;
      set_by_this_press_ = false;
    });
  }
  for (size_t i = 0; i < kSelectionRows.size(); ++i) {
    clips_[i].reset();
    Node* node = bl ? bl->find(kSelectionRows[i].clip) : nullptr;
    if (!node || node->kind() != platform::NodeKind::Clip) continue;
    clips_[i] = std::static_pointer_cast<Clip>(node->shared_from_this());
    node->on(EventType::Click, "main1CLICK", [this](const PointerEvent& e) {
      if (e.current && e.current->kind() == platform::NodeKind::Clip)
        on_clip_click(static_cast<Clip&>(*e.current));
    });
  }
  for (size_t i = 0; i < kSelectionRows.size(); ++i) {
    const auto clip = clips_[i].lock();
    if (!clip) continue;
    const SelectionRow& row = kSelectionRows[i];
    for (int k = 0; k < row.sub_button_count(); ++k) {
      Node* sub = clip->find(catalogue::sub_button_name(k));
      if (!sub) continue;
      sub->on(EventType::Click, catalogue::sub_button_handler_name(row, k),
              [this, &row, k](const PointerEvent&) { select(row, k); });
    }
    attach_states(*clip, row);
  }
  if (Node* back = screen.find(catalogue::kIndexReturnButton)) {
    back->on(EventType::Click, "fl_ClickToGoToScene_2",
             [this](const PointerEvent&) { on_return_button(); });
  }
}

void SurahSelection::attach_states(Clip& clip, const SelectionRow& row) {
  const ClipStates st = ClipStates::of(clip);
  if (!row.has_parts()) {
    clip.set_setup(st.closed, [this, &row](Clip& c) {
      c.stop();
      show_progress(c, row, c_);
    });
    clip.set_setup(st.chosen, [this](Clip& c) {
      c.stop();
      go_to_surah_screen();
    });
    return;
  }
  clip.set_setup(st.closed, [this, &row](Clip& c) {
    c_.state.part_menu_open = false;
    c.stop();
    show_progress(c, row, c_);
  });
  clip.set_setup(st.open, [this, &row](Clip& c) {
    c_.state.part_menu_open = true;
    if (row.snap) strip_.hold_still(*row.snap);
    attach_press_handlers(c, row);
    c.stop();
    show_progress(c, row, c_);
  });
  clip.set_setup(st.end, [this, closed = st.closed](Clip& c) {
    c.stop();
    show_all_clips(true);
    resume_hint();
    const int chosen = closing_select_;
    closing_select_ = 0;
    // No surah chosen (surah 0) would open a surah screen with nothing on it and no way out.
    if (chosen != 0 && c_.state.surah != 0)
      go_to_surah_screen();
    else
      c.goto_and_stop(closed);
  });
}

void SurahSelection::attach_press_handlers(Clip& clip, const SelectionRow& row) {
  for (int k = 0; k < row.sub_button_count(); ++k) {
    // A sub-button without a value gets no press handler, so a press on it reaches the strip with
    // the flag down and counts as 0.
    const auto value = catalogue::select_section_on_press(row, k);
    Node* sub = clip.find(catalogue::sub_button_name(k));
    if (!sub || !value) continue;
    sub->on(EventType::Press, "Select_Section", [this, v = *value](const PointerEvent&) {
      select_section_ = v;
      set_by_this_press_ = true;
    });
  }
}

void SurahSelection::on_clip_click(Clip& clip) {
  // A drag that ends on a button chooses nothing, though the button's own handler has already
  // set the selection fields: the next choice sets them all again.
  if (!strip_.last_gesture_was_tap()) return;
  const ClipStates st = ClipStates::of(clip);
  if (clip.current_state() == st.closed) {
    show_all_clips(false);
    pause_hint();
  }
  // A clip already playing has had its click this tick: the state it shows lags one tick behind
  // the play() that began its animation.
  if (clip.current_state() == st.open && !clip.playing()) closing_select_ = select_section_;
  clip.play();
  clip.set_visible(true);
}

void SurahSelection::select(const SelectionRow& row, int sub_button) {
  const auto selection = catalogue::selection_of(row, sub_button);
  if (!selection) return;
  // A sub-menu opening or closing has been chosen for already, by the tap that started it: a
  // tap during the animation must not undo that choice (the closing would then lead to a surah
  // screen with surah 0, and no way out of it).
  if (row.has_parts()) {
    const size_t i = static_cast<size_t>(&row - kSelectionRows.data());
    if (const auto clip = i < clips_.size() ? clips_[i].lock() : nullptr) {
      // Playing counts from the click that started the animation, though the clip moves off
      // its state only on the next tick: a click later in that same tick is inside it too.
      const ClipStates st = ClipStates::of(*clip);
      const int now = clip->current_state();
      if (clip->playing() || (now != st.closed && now != st.open)) return;
    }
  }
  state::AppState& s = c_.state;
  if (selection->al_soura) s.surah = *selection->al_soura;
  if (selection->part_of_soura) s.part = *selection->part_of_soura;
  if (selection->max_part) s.part_count = *selection->max_part;
  if (selection->al_aeh) s.verse_index = *selection->al_aeh;
  // The same choice as a value, for the surah screen (a surah without parts has one).
  if (selection->al_soura) {
    chosen_.surah = *selection->al_soura;
    chosen_.part_count = selection->max_part.value_or(1);
  }
  if (selection->part_of_soura) chosen_.part = *selection->part_of_soura;
  if (selection->snap && strip_.last_gesture_was_tap()) strip_.snap_to(*selection->snap);
}

void SurahSelection::on_return_button() {
  if (!c_.state.part_menu_open) {
    c_.flow.show_title_startup();
    return;
  }
  // Straight to closed, no closing animation; the open clip's closed state clears part_menu_open.
  for (const auto& weak : clips_) {
    if (auto clip = weak.lock()) {
      clip->goto_and_stop(ClipStates::of(*clip).closed);
      clip->set_visible(true);
    }
  }
}

void SurahSelection::pause_hint() {
  platform::Node* screen = c_.services.stage.screen();
  auto* hint = screen ? dynamic_cast<Clip*>(screen->find(catalogue::kLeadHintControl)) : nullptr;
  if (!hint || !hint->playing()) return;
  hint->stop();
  // Set just for a hint that was playing, so resume_hint doesn't start one that had already
  // stopped.
  hint_paused_ = true;
}

void SurahSelection::resume_hint() {
  if (!hint_paused_) return;
  hint_paused_ = false;
  platform::Node* screen = c_.services.stage.screen();
  if (auto* hint =
          screen ? dynamic_cast<Clip*>(screen->find(catalogue::kLeadHintControl)) : nullptr)
    hint->play();
}

void SurahSelection::show_all_clips(bool visible) {
  for (const auto& weak : clips_)
    if (auto clip = weak.lock()) clip->set_visible(visible);
}

void SurahSelection::go_to_surah_screen() {
  c_.flow.show_surah_entry(chosen_);
}

}  // namespace lumisa::index
