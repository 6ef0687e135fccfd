#pragma once

// Verse-by-verse recitation: for each verse its picture is shown while its recitation plays and
// its gift is placed; a completion moves on to the next verse; after the last the stars come with
// a short celebration in the empty verse card, then a cheer and the picture of a finished part,
// which stays until the child moves on, and the gifts replay their verses when pressed. A row of
// marks, one per recitation of the part's first pass, lights each one as its hearing ends.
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

  // The surah's start routine: the verse at verse_index of the current part.
  void start();
  void show_verse_picture(int surah, int index);
  void play_verse_sound(int surah, int index);
  // Completion of a verse started by play_verse_sound.
  void next_verse();
  // Takes the celebration (before its end) or the finished part's picture off the screen: a
  // verse replayed or the stage cleared.
  void end_celebration();
  // Takes the row of verse marks off the screen (the stage cleared).
  void take_marks_off();
  // Ends a listen-and-repeat silence before its end; nothing follows it.
  void end_echo_pause();

 private:
  void finish();
  // What follows a hearing: the verse again, the next verse, or the end of the part.
  void after_hearing();
  void start_echo_pause(const platform::Sound& heard);
  void on_gift_press(const platform::PointerEvent& event);
  void place_at_anchor(platform::Node& node, bool stars) const;
  // The celebration has played: the cheer, and the finished part's picture in its place.
  void celebration_played();
  // A fresh row of marks for the part, none lit.
  void show_marks();
  void light_mark(int index);

  state::AppContext& c_;
  const state::SurahChoice& shown_;
  GiftMaker& gifts_;
  platform::ClipPtr celebration_;
  std::shared_ptr<platform::Picture> part_done_;
  std::shared_ptr<platform::Node> marks_;
  // The verse index of the row's first mark.
  int first_marked_ = 0;
  // Which hearing of the current verse is playing, from 1.
  int hearing_ = 1;
  // The display tick a listen-and-repeat silence ends on; none when none is under way.
  std::optional<uint64_t> echo_ends_on_tick_;
  // The sound heard last, whose length the silence takes.
  platform::SoundPtr heard_;
  std::shared_ptr<VerseCycle*> alive_ = std::make_shared<VerseCycle*>(this);
};

}  // namespace lumisa::recitation
