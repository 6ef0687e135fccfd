#pragma once

// Tafsir mode: every gift of the part laid out at once, and the part's explanation playing under
// the seek bar from its start. Entered only through the surah screen's one way into a mode, which
// has cleared the stage by then.

#include "recitation/gift_maker.h"
#include "recitation/seek_bar.h"
#include "state/app_context.h"
#include "state/surah_choice.h"

namespace lumisa::recitation {

class TafsirPlayer {
 public:
  // `shown`: the surah screen's surah and part, which outlives this.
  TafsirPlayer(state::AppContext& context, const state::SurahChoice& shown, GiftMaker& gifts)
      : c_(context), shown_(shown), gifts_(gifts) {}

  // fl_Tafser after the clean-up: the gifts, the track, the knob, then Media.
  void start();
  // The handlers, the part's track, a new sound object for it, and playSound(0).
  void Media();

 private:
  state::AppContext& c_;
  const state::SurahChoice& shown_;
  GiftMaker& gifts_;
};

}  // namespace lumisa::recitation
