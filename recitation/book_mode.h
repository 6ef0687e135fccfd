#pragma once

// Book mode: every gift of the part laid out at once, silent, each gift a button that replays its
// own verse alone (picture and recitation) and nothing after it. Entered only through the surah
// screen's one way into a mode, which has cleared the stage by then.

#include "platform/scene/node.h"
#include "recitation/gift_maker.h"
#include "recitation/verse_cycle.h"
#include "state/app_context.h"
#include "state/surah_choice.h"

namespace lumisa::recitation {

class BookMode {
 public:
  // `shown`: the surah screen's surah and part, which outlives this.
  BookMode(state::AppContext& context, const state::SurahChoice& shown, GiftMaker& gifts,
           VerseCycle& verses)
      : c_(context), shown_(shown), gifts_(gifts), verses_(verses) {}

  // show_book after the clean-up: the gifts, each given the press below.
  void enter();

 private:
  void on_gift_press(const platform::PointerEvent& event);
  platform::Node* hint() const;
  void show_hint();
  void hide_hint();

  state::AppContext& c_;
  const state::SurahChoice& shown_;
  GiftMaker& gifts_;
  VerseCycle& verses_;
};

}  // namespace lumisa::recitation
