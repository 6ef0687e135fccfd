#pragma once

// Tafsir mode: every gift of the part laid out at once, and the part's explanation playing under
// the seek bar from its start, with the surah's name and the part (in the child's language) under
// the bar. Entered only through the surah screen's one way into a mode, which
// has cleared the stage by then.

#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/text_field.h"
#include "recitation/gift_maker.h"
#include "recitation/seek_bar.h"
#include "state/app_context.h"
#include "state/surah_choice.h"

namespace lumisa::recitation {

// "Part 2 of 3" in the language of the objects made now (the pack's CodeWords).
std::string tafsir_part_words(platform::LayoutLibrary& layouts, int part, int parts);

class TafsirPlayer {
 public:
  // `shown`: the surah screen's surah and part, which outlives this.
  TafsirPlayer(state::AppContext& context, const state::SurahChoice& shown, GiftMaker& gifts)
      : c_(context), shown_(shown), gifts_(gifts) {}

  // show_tafsir after the clean-up: the gifts, the track, the knob, then start_track.
  void start();
  // The handlers, the part's track, a new sound object for it, and play_track_from(0).
  void start_track();
  // Takes the title off the screen (the stage cleared).
  void take_title_off();

 private:
  void show_title();

  state::AppContext& c_;
  const state::SurahChoice& shown_;
  GiftMaker& gifts_;
  std::shared_ptr<platform::TextField> name_;
  std::shared_ptr<platform::TextField> part_;
};

}  // namespace lumisa::recitation
