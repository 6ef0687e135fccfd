#pragma once

// Verse-by-verse recitation: for each verse its picture is shown while its recitation plays and
// its gift is placed; a completion moves on to the next verse; after the last the stars come with
// a short celebration in the empty verse card, and the gifts replay their verses when pressed.
//
// Order of one verse: picture, then sound, then gift (the gift's show rule counts the recitation
// list that the sound step chose).

#include <memory>

#include "recitation/gift_maker.h"
#include "state/app_context.h"
#include "state/surah_choice.h"

namespace lumisa::recitation {

class VerseCycle {
 public:
  // `shown`: the surah screen's surah and part, which outlives this.
  VerseCycle(state::AppContext& context, const state::SurahChoice& shown, GiftMaker& gifts)
      : c_(context), shown_(shown), gifts_(gifts) {}

  // The surah's start routine: the verse at AlAeh of the current part.
  void start();
  void getpicture(int surah, int index);
  void getSound(int surah, int index);
  // Completion of a verse started by getSound.
  void F_next_Aeh();
  // Takes the celebration off the screen before its end: a verse replayed or the stage cleared.
  void end_celebration();

 private:
  void finish();
  void fl_displayGift_DOWN(const platform::PointerEvent& event);
  void place_at_anchor(platform::Node& node, bool stars) const;

  state::AppContext& c_;
  const state::SurahChoice& shown_;
  GiftMaker& gifts_;
  platform::ClipPtr celebration_;
  // Which hearing of the current verse is playing, from 1.
  int hearing_ = 1;
  std::shared_ptr<VerseCycle*> alive_ = std::make_shared<VerseCycle*>(this);
};

}  // namespace lumisa::recitation
