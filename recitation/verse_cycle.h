#pragma once

// Verse-by-verse recitation: for each verse its picture is shown while its recitation plays and
// its gift is placed; a completion moves on to the next verse; after the last the stars come with
// a short celebration in the empty verse card, and the gifts replay their verses when pressed.
//
// Order of one verse: picture, then sound, then gift (the gift's show rule counts the recitation
// list that the sound step chose).
//
// Listen and repeat (echo): after each hearing, a silence as long as the recording, counted in
// display ticks, before the next hearing or verse. A hearing then has no gapless follow-on, and
// anything that plays or clears the stage ends the silence unfinished.

#include <cstdint>
#include <memory>
#include <optional>

#include "recitation/gift_maker.h"
#include "state/app_context.h"
#include "state/surah_choice.h"

namespace lumisa::recitation {

class VerseCycle {
 public:
  // `shown`: the surah screen's surah and part, which outlives this.
  VerseCycle(state::AppContext& context, const state::SurahChoice& shown, GiftMaker& gifts)
      : c_(context), shown_(shown), gifts_(gifts) {}
  ~VerseCycle();
  VerseCycle(const VerseCycle&) = delete;
  VerseCycle& operator=(const VerseCycle&) = delete;

  // The surah's start routine: the verse at AlAeh of the current part.
  void start();
  void getpicture(int surah, int index);
  void getSound(int surah, int index);
  // Completion of a verse started by getSound.
  void F_next_Aeh();
  // Takes the celebration off the screen before its end: a verse replayed or the stage cleared.
  void end_celebration();
  // Ends a listen-and-repeat silence before its end; nothing follows it.
  void end_echo_pause();

 private:
  void finish();
  // What follows a hearing: the verse again, the next verse, or the end of the part.
  void after_hearing();
  void start_echo_pause(const platform::Sound& heard);
  void fl_displayGift_DOWN(const platform::PointerEvent& event);
  void place_at_anchor(platform::Node& node, bool stars) const;

  state::AppContext& c_;
  const state::SurahChoice& shown_;
  GiftMaker& gifts_;
  platform::ClipPtr celebration_;
  // Which hearing of the current verse is playing, from 1.
  int hearing_ = 1;
  // The display tick a listen-and-repeat silence ends on; none when none is under way.
  std::optional<uint64_t> echo_ends_on_tick_;
  // The sound heard last, whose length the silence takes.
  platform::SoundPtr heard_;
  std::shared_ptr<VerseCycle*> alive_ = std::make_shared<VerseCycle*>(this);
};

}  // namespace lumisa::recitation
