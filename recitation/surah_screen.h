#pragma once

// The surah screen, made for one showing: its entry state, the 38 surah layouts' set-up, part
// navigation (again, next, previous), tafsir and book mode, the clean-up that every change of mode
// runs first, and the return to the index.
//
// Every control that changes the mode goes through change_mode, which clears the stage and then
// enters the mode, so no handler can forget the clean-up or do it its own way.
//
// Ordering rule: the entry set-up moves the screen to the surah's layout (choose_layout); that move
// takes effect at once, but the layout's own set-up (which starts the first verse) runs only after
// the entry set-up has returned, so the placeholders and lists the entry made exist by then.

#include <memory>
#include <string>

#include "platform/scene/clip.h"
#include "recitation/book_mode.h"
#include "recitation/gift_maker.h"
#include "recitation/tafsir_player.h"
#include "recitation/verse_cycle.h"
#include "state/app_context.h"
#include "state/screen.h"
#include "state/surah_choice.h"

namespace lumisa::recitation {

class SurahScreen : public state::Screen {
 public:
  // For the surah and part the child chose.
  SurahScreen(state::AppContext& context, const state::SurahChoice& choice);
  SurahScreen(const SurahScreen&) = delete;
  SurahScreen& operator=(const SurahScreen&) = delete;

  platform::ClipPtr make_clip() override;
  int first_state(const platform::Clip& clip) const override;

  void clearSurahStage();

  // Exposed for the handlers and tests.
  void choose_layout();
  void play_part_again();
  void go_to_next_part();
  void go_to_previous_part();
  void return_to_index();
  void return_to_index_from_105();
  void show_tafsir();
  void show_book();

 private:
  enum class Mode { kAgain, kNextPart, kPreviousPart, kTafsir, kBook, kReturn, kReturn105 };
  // The one way into a mode: the part and start index it needs, the clean-up, then the mode.
  void change_mode(Mode mode);
  // The clean-up; on surah 105's return its decoration too (after the stars, before the seek bar).
  void clear_stage(bool take_decoration);
  void entry_setup(platform::Clip& screen);
  void layout_setup(platform::Clip& screen, int surah);
  // The part buttons show only where there is a part to go to.
  void show_part_buttons();
  void set_visible(std::string_view control, bool visible);
  int start_index() const;

  state::AppContext& c_;
  // The surah and part shown: the choice made on the index, then the part the buttons chose. Its
  // routines read it (by reference) rather than the shared record.
  state::SurahChoice shown_;
  GiftMaker gifts_;
  VerseCycle verses_;
  TafsirPlayer tafsir_;
  BookMode book_;
  std::weak_ptr<platform::Clip> screen_;
};

// "surah-78": the label of a surah's layout state.
std::string surah_label(int surah);

}  // namespace lumisa::recitation
