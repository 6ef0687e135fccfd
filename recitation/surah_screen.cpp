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

platform::Point stage_position(const platform::Node& node) {
  return node.world_transform().apply({0, 0});
}
}  // namespace

std::string surah_label(int surah) {
  return "surah-" + std::to_string(surah);
}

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
  c_.adverts.AdMob_setVisibility_F();
  s.outPro = 1;
  // The record shows what this screen shows (the index wrote the same just before).
  s.AlSoura = shown_.surah;
  s.part_of_Soura = shown_.part;
  // Placeholders for what is not shown yet, so the clean-ups need no special case.
  s.displaypicture = sv.layouts.make_picture(catalogue::verse_picture_name(1, 1), "displaypicture");
  s.groupstars = sv.layouts.make_clip(catalogue::kStarsAsset, "groupstars");
  s.mySoundChanel1 = platform::Channel{};
  MAIN();
  s.ArrayGift.clear();
  s.track_mc = sv.layouts.make_clip(catalogue::kSeekBarTrackAsset, "track_mc");
  s.fader_btn = sv.layouts.make_clip(catalogue::kSeekBarKnobAsset, "fader_btn");
  // Standing on their one state, so that their artwork (and so their widths) exist off screen.
  for (const platform::ClipPtr& part : {s.track_mc, s.fader_btn})
    if (part) part->start(1, false);
  s.mp3Index = 1;
  s.mp3Players.clear();
  s.mp3Position = 0;
  s.playing = false;
  s.dragging = false;
  screen.stop();
  if (platform::Node* back = screen.find(catalogue::kReturnButton)) {
    back->on(EventType::Release, "fl_Return3", [this](const PointerEvent&) { fl_Return3(); });
  }
  c_.adverts.AdMob_setVisibility_F();
}

void SurahScreen::MAIN() {
  c_.services.log.write(std::to_string(shown_.surah) + " MAIN AlSoura " +
                        std::to_string(shown_.part) + " part_of_Soura ");
  auto screen = screen_.lock();
  if (!screen || catalogue::SurahCatalogue::find(shown_.surah) == nullptr) return;
  screen->goto_and_stop(surah_label(shown_.surah));
}

void SurahScreen::layout_setup(platform::Clip& screen, int surah) {
  state::AppState& s = c_.state;
  const catalogue::SurahLayout* layout = catalogue::find_layout(surah);
  if (layout == nullptr) return;
  screen.stop();
  if (layout->has_bsm_marker) {
    if (platform::Node* bsm = screen.find(catalogue::kBsmMarker)) {
      const platform::Point p = stage_position(*bsm);
      s.X_BSM = p.x;
      s.Y_BSM = p.y;
    }
  }
  for (int i = 0; i < layout->numbered_marker_count() && i < static_cast<int>(s.marker_x.size());
       ++i) {
    if (platform::Node* marker = screen.find(catalogue::marker_name(i))) {
      const platform::Point p = stage_position(*marker);
      s.marker_x[static_cast<size_t>(i)] = p.x;
      s.marker_y[static_cast<size_t>(i)] = p.y;
    }
  }
  s.ArrayGift.clear();
  s.pos_GiftX.clear();
  s.pos_GiftY.clear();
  for (int i = 0; i < layout->numbered_marker_count() && i < static_cast<int>(s.marker_x.size());
       ++i) {
    s.pos_GiftX.push_back(s.marker_x[static_cast<size_t>(i)]);
    s.pos_GiftY.push_back(s.marker_y[static_cast<size_t>(i)]);
  }
  if (layout->has_bsm_marker) {
    s.pos_GiftX.push_back(s.X_BSM);
    s.pos_GiftY.push_back(s.Y_BSM);
  }

  verses_.start();

  auto on_click = [&screen](std::string_view control, const char* key, auto handler) {
    if (platform::Node* node = screen.find(control))
      node->on(EventType::Click, key, [handler](const PointerEvent&) { handler(); });
  };
  on_click(catalogue::kAgainButton, "fl_Agin_part", [this] { fl_Agin_part(); });
  if (layout->has_part_buttons) {
    show_part_buttons();
    on_click(catalogue::kNextPartButton, "fl_Next_part", [this] { fl_Next_part(); });
    on_click(catalogue::kPreviousPartButton, "fl_Prevnt_part", [this] { fl_Prevnt_part(); });
  }
  on_click(catalogue::kTafsirButton, "fl_Tafser", [this] { fl_Tafser(); });
  if (layout->return_button == catalogue::kReturnButton105)
    on_click(catalogue::kReturnButton105, "fl_Return105", [this] { fl_Return105(); });
  else
    on_click(catalogue::kReturnButton, "fl_Return3", [this] { fl_Return3(); });
  on_click(catalogue::kBookButton, "fl_Book", [this] { fl_Book(); });
}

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

void SurahScreen::clear_stage(bool take_palas) {
  state::AppState& s = c_.state;
  c_.services.audio.stop_all();
  c_.objects.take_off_screen(s.displaypicture);
  c_.objects.take_off_screen(s.groupstars);
  verses_.end_celebration();
  verses_.take_marks_off();
  tafsir_.take_title_off();
  verses_.end_echo_pause();
  if (take_palas) {
    platform::Node* screen = c_.services.stage.screen();
    if (platform::Node* palas = screen ? screen->find(catalogue::kPalas) : nullptr)
      palas->remove_from_parent();
  }
  c_.objects.take_off_screen(s.track_mc);
  c_.objects.take_off_screen(s.fader_btn);
  for (const state::GiftPtr& gift : s.ArrayGift) c_.objects.take_off_screen(gift->clip);
  s.ArrayGift.clear();
}

void SurahScreen::change_mode(Mode mode) {
  state::AppState& s = c_.state;
  const bool new_part = mode == Mode::kNextPart || mode == Mode::kPreviousPart;
  if (mode == Mode::kNextPart) s.part_of_Soura = ++shown_.part;
  if (mode == Mode::kPreviousPart) s.part_of_Soura = --shown_.part;
  if (new_part || mode == Mode::kAgain) s.AlAeh = start_index();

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

void SurahScreen::fl_Agin_part() {
  change_mode(Mode::kAgain);
}

void SurahScreen::fl_Next_part() {
  change_mode(Mode::kNextPart);
}

void SurahScreen::fl_Prevnt_part() {
  change_mode(Mode::kPreviousPart);
}

void SurahScreen::fl_Tafser() {
  change_mode(Mode::kTafsir);
}

void SurahScreen::fl_Book() {
  change_mode(Mode::kBook);
}

void SurahScreen::fl_Return3() {
  change_mode(Mode::kReturn);
}

void SurahScreen::fl_Return105() {
  change_mode(Mode::kReturn105);
}

}  // namespace lumisa::recitation
