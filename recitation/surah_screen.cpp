/*
 * Runs one showing of a surah, from building its clip to handing back to the index. make_clip ties
 * one set-up to the entry state and one to each catalogued surah's layout state. The entry set-up
 * resets the shared state and jumps to the layout, whose own set-up records where the markers
 * stand, starts the recitation and binds the buttons. From then on a button settles the part,
 * clears the stage and starts the verse, tafsir or book helper. The helpers read both shown_ and
 * the app state, so these must agree before one starts.
 */
#include "recitation/surah_screen.h"

#include <string>

#include "catalogue/asset_names.h"
#include "catalogue/layout_table.h"
#include "catalogue/screen_controls.h"
#include "catalogue/surah_catalogue.h"

namespace lumisa::recitation {

namespace {
using platform::EventType;
using platform::PointerEvent;

// Maps the node's own origin through its world transform, so a marker nested inside other objects
// still gives stage coordinates.
platform::Point stage_position(const platform::Node& node) {
  return node.world_transform().apply({0, 0});
}
}  // namespace

// make_clip attaches a layout's set-up under this label and choose_layout jumps to it, so both
// must build it here.
std::string surah_label(int surah) {
  return "surah-" + std::to_string(surah);
}

// The helpers are given shown_, not choice, so a part chosen later reaches them through their
// reference. gifts_ and verses_ are declared ahead of the helpers that take them, and that order
// must stay.
SurahScreen::SurahScreen(state::AppContext& context, const state::SurahChoice& choice)
    : c_(context),
      shown_(choice),
      gifts_(context, shown_),
      verses_(context, shown_, gifts_),
      tafsir_(context, shown_, gifts_),
      book_(context, shown_, gifts_, verses_) {}

platform::ClipPtr SurahScreen::make_clip() {
  platform::ClipPtr screen = c_.services.layouts.make_clip(catalogue::kSurahScreen);
  if (!screen) return nullptr;
  // Held weakly, so this object does not keep the clip alive; choose_layout checks that it still
  // exists.
  screen_ = screen;
  platform::Trace& trace = c_.services.trace;
  state::attach_traced_setup(*screen, trace, catalogue::kSurahScreen, catalogue::kEntryState,
                             [this](platform::Clip& clip) { entry_setup(clip); });
  for (const catalogue::SurahEntry& surah : catalogue::SurahCatalogue::surahs()) {
    const int number = surah.number;
    state::attach_traced_setup(
        *screen, trace, catalogue::kSurahScreen, surah_label(number),
        [this, number](platform::Clip& clip) { layout_setup(clip, number); });
  }
  return screen;
}

int SurahScreen::first_state(const platform::Clip& clip) const {
  return state::state_or_first(clip, catalogue::kEntryState);
}

int SurahScreen::start_index() const {
  return catalogue::start_index(shown_.part);
}

void SurahScreen::entry_setup(platform::Clip& screen) {
  state::AppState& s = c_.state;
  platform::Services& sv = c_.services;
  c_.adverts.hide_banner();
  s.back_key_ignored = 1;
  // The record shows what this screen shows (the index wrote the same just before).
  s.surah = shown_.surah;
  s.part = shown_.part;
  // Placeholders for what is not shown yet, so the clean-ups need no special case.
  s.verse_picture = sv.layouts.make_picture(catalogue::verse_picture_name(1, 1), "displaypicture");
  s.stars = sv.layouts.make_clip(catalogue::kStarsAsset, "groupstars");
  s.recitation_channel = platform::Channel{};
  choose_layout();
  s.gift_list.clear();
  // The bar is made here and stays off screen until TafsirPlayer::start places it. clear_stage
  // only takes it off the screen, so the next entry into tafsir mode places the same two objects
  // again.
  s.seek_track = sv.layouts.make_clip(catalogue::kSeekBarTrackAsset, "track_mc");
  s.seek_knob = sv.layouts.make_clip(catalogue::kSeekBarKnobAsset, "fader_btn");
  // Standing on their one state, so that their artwork (and so their widths) exist off screen.
  for (const platform::ClipPtr& part : {s.seek_track, s.seek_knob})
    if (part) part->start(1, false);
  // With the slot at 1, start_track grows the emptied list to two entries and leaves entry 0 null.
  s.tafsir_sound_slot = 1;
  s.tafsir_sounds.clear();
  s.seek_target_ms = 0;
  s.playing = false;
  s.dragging = false;
  screen.stop();
  if (platform::Node* back = screen.find(catalogue::kReturnButton)) {
    back->on(EventType::Release, "fl_Return3", [this](const PointerEvent&) { return_to_index(); });
  }
  c_.adverts.hide_banner();
}

void SurahScreen::choose_layout() {
  c_.services.log.write(std::to_string(shown_.surah) + " MAIN AlSoura " +
                        std::to_string(shown_.part) + " part_of_Soura ");
  auto screen = screen_.lock();
  // A surah outside the catalogue got no layout set-up in make_clip, so the screen then stays on
  // its entry state.
  if (!screen || catalogue::SurahCatalogue::find(shown_.surah) == nullptr) return;
  screen->goto_and_stop(surah_label(shown_.surah));
}

void SurahScreen::layout_setup(platform::Clip& screen, int surah) {
  state::AppState& s = c_.state;
  const catalogue::SurahLayout* layout = catalogue::find_layout(surah);
  if (layout == nullptr) return;
  screen.stop();
  if (layout->has_bsm_marker) {
    if (platform::Node* bsm = screen.find(catalogue::kOpeningVerseMarker)) {
      const platform::Point p = stage_position(*bsm);
      s.opening_marker_x = p.x;
      s.opening_marker_y = p.y;
    }
  }
  // The count is capped by the size of marker_x as well as by the layout. A marker not found in
  // the clip leaves its earlier coordinates in place.
  for (int i = 0; i < layout->numbered_marker_count() && i < static_cast<int>(s.marker_x.size());
       ++i) {
    if (platform::Node* marker = screen.find(catalogue::marker_name(i))) {
      const platform::Point p = stage_position(*marker);
      s.marker_x[static_cast<size_t>(i)] = p.x;
      s.marker_y[static_cast<size_t>(i)] = p.y;
    }
  }
  s.gift_list.clear();
  s.gift_slot_x.clear();
  s.gift_slot_y.clear();
  for (int i = 0; i < layout->numbered_marker_count() && i < static_cast<int>(s.marker_x.size());
       ++i) {
    s.gift_slot_x.push_back(s.marker_x[static_cast<size_t>(i)]);
    s.gift_slot_y.push_back(s.marker_y[static_cast<size_t>(i)]);
  }
  // The opening marker's slot comes last: five numbered markers fill slots 0 to 4 and it takes
  // slot 5.
  if (layout->has_bsm_marker) {
    s.gift_slot_x.push_back(s.opening_marker_x);
    s.gift_slot_y.push_back(s.opening_marker_y);
  }

  // Started after the slots are rebuilt, because VerseCycle::start also gives the first gift.
  verses_.start();

  // A control absent from this layout is passed over. The handler is copied into the node's
  // callback, which outlives this lambda.
  auto on_click = [&screen](std::string_view control, const char* key, auto handler) {
    if (platform::Node* node = screen.find(control))
      node->on(EventType::Click, key, [handler](const PointerEvent&) { handler(); });
  };
  on_click(catalogue::kAgainButton, "fl_Agin_part", [this] { play_part_again(); });
  if (layout->has_part_buttons) {
    show_part_buttons();
    on_click(catalogue::kNextPartButton, "fl_Next_part", [this] { go_to_next_part(); });
    on_click(catalogue::kPreviousPartButton, "fl_Prevnt_part", [this] { go_to_previous_part(); });
  }
  on_click(catalogue::kTafsirButton, "fl_Tafser", [this] { show_tafsir(); });
  // This button needs a mode of its own, as only kReturn105 makes the clean-up remove the
  // decoration.
  if (layout->return_button == catalogue::kReturnButton105)
    on_click(catalogue::kReturnButton105, "fl_Return105", [this] { return_to_index_from_105(); });
  else
    on_click(catalogue::kReturnButton, "fl_Return3", [this] { return_to_index(); });
  on_click(catalogue::kBookButton, "fl_Book", [this] { show_book(); });
}

// Part 1 of 3 shows Next alone, part 2 shows both and part 3 shows Previous alone; a surah of one
// part shows neither.
void SurahScreen::show_part_buttons() {
  set_visible(catalogue::kNextPartButton, shown_.part != shown_.part_count);
  set_visible(catalogue::kPreviousPartButton, shown_.part != 1);
}

void SurahScreen::set_visible(std::string_view control, bool visible) {
  platform::Node* screen = c_.services.stage.screen();
  if (platform::Node* node = screen ? screen->find(control) : nullptr) node->set_visible(visible);
}

void SurahScreen::clearSurahStage() {
  clear_stage(false);
}

void SurahScreen::clear_stage(bool take_decoration) {
  state::AppState& s = c_.state;
  c_.services.audio.stop_all();
  c_.objects.take_off_screen(s.verse_picture);
  c_.objects.take_off_screen(s.stars);
  verses_.end_celebration();
  verses_.take_marks_off();
  tafsir_.take_title_off();
  // The silence's tick handler sits on the stage root, not on this screen's objects. Left on, it
  // would go on to the next hearing or verse over whatever mode follows.
  verses_.end_echo_pause();
  if (take_decoration) {
    platform::Node* screen = c_.services.stage.screen();
    if (platform::Node* decoration =
            screen ? screen->find(catalogue::kSurah105Decoration) : nullptr)
      decoration->remove_from_parent();
  }
  c_.objects.take_off_screen(s.seek_track);
  c_.objects.take_off_screen(s.seek_knob);
  for (const state::GiftPtr& gift : s.gift_list) c_.objects.take_off_screen(gift->clip);
  s.gift_list.clear();
}

void SurahScreen::change_mode(Mode mode) {
  state::AppState& s = c_.state;
  const bool new_part = mode == Mode::kNextPart || mode == Mode::kPreviousPart;
  // Both copies of the part move together, from 2 to 3 for example: pictures and sounds follow
  // shown_.part, while the verse marks and the tafsir title read s.part. The range is kept by
  // show_part_buttons, which hides the button that would leave it.
  if (mode == Mode::kNextPart) s.part = ++shown_.part;
  if (mode == Mode::kPreviousPart) s.part = --shown_.part;
  // A finished part leaves verse_index at kFinishedVerseIndex, so a fresh run must set it back
  // before verses_.start reads it. Tafsir and book mode keep the index as it was.
  if (new_part || mode == Mode::kAgain) s.verse_index = start_index();

  clear_stage(mode == Mode::kReturn105);
  // The mode's button stays lit while the mode is on; the book hint waits for book mode.
  set_visible(catalogue::kTafsirLit, mode == Mode::kTafsir);
  set_visible(catalogue::kBookLit, mode == Mode::kBook);
  set_visible(catalogue::kBookHint, false);
  if (platform::Node* screen = c_.services.stage.screen())
    if (auto* hint = dynamic_cast<platform::Clip*>(screen->find(catalogue::kBookHint)))
      hint->stop();

  switch (mode) {
    case Mode::kAgain:
      verses_.start();
      break;
    case Mode::kNextPart:
    case Mode::kPreviousPart:
      // The buttons depend on the part just changed; kAgain keeps the part and so skips this.
      show_part_buttons();
      verses_.start();
      break;
    case Mode::kTafsir:
      tafsir_.start();
      break;
    case Mode::kBook:
      book_.enter();
      break;
    case Mode::kReturn:
    case Mode::kReturn105:
      c_.flow.show_index();
      break;
  }
}

void SurahScreen::play_part_again() {
  change_mode(Mode::kAgain);
}

void SurahScreen::go_to_next_part() {
  change_mode(Mode::kNextPart);
}

void SurahScreen::go_to_previous_part() {
  change_mode(Mode::kPreviousPart);
}

void SurahScreen::show_tafsir() {
  change_mode(Mode::kTafsir);
}

void SurahScreen::show_book() {
  change_mode(Mode::kBook);
}

void SurahScreen::return_to_index() {
  change_mode(Mode::kReturn);
}

void SurahScreen::return_to_index_from_105() {
  change_mode(Mode::kReturn105);
}

}  // namespace lumisa::recitation
