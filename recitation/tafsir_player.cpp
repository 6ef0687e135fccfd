/*
 * Sets out tafsir mode and starts the part's explanation. start places the gifts, then the track
 * and knob that the surah screen's entry made, then the title, and last the sound. The title lines
 * belong to this object, while the sound goes into a slot of the shared list, where SeekBar finds
 * it to play.
 */
#include "recitation/tafsir_player.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "catalogue/code_words.h"
#include "catalogue/surah_catalogue.h"
#include "catalogue/surah_names.h"
#include "state/code_words.h"

namespace lumisa::recitation {

namespace {
// Where the track stands: centred on the design width, this far down.
constexpr double kTrackY = 50;
// The knob stands this far above the track.
constexpr double kKnobRise = 6;
// The title stands in the verse card under the bar: the surah's name, then its part.
constexpr double kTitleWidth = 600;
// The name's box runs from 78 to 78 + 34 = 112, which is where the part's box begins, so a change
// to one height or position must move the other.
constexpr double kNameY = 78;
constexpr double kNameHeight = 34;
constexpr double kPartY = 112;
constexpr double kPartHeight = 34;
constexpr uint32_t kTitleInk = 0x2b2356;
std::shared_ptr<platform::TextField> title_line(const char* name, double y, double height,
                                                double size, const std::string& font, bool rtl,
                                                const std::string& text) {
  auto line = std::make_shared<platform::TextField>(name);
  platform::TextStyle style;
  style.color = kTitleInk;
  style.size = size;
  line->set_base_style(style);
  line->set_align(platform::TextAlign::Center);
  line->set_box(kTitleWidth, height);
  line->set_position(platform::kDesignWidth / 2 - kTitleWidth / 2, y);
  line->set_right_to_left(rtl);
  line->set_font(font);
  line->set_touchable(false);
  line->set_text(text);
  return line;
}
}  // namespace

// The pack's words serve as the printf format, so they must take two ints, the part first: "Part
// %d of %d" with 2 and 3 gives "Part 2 of 3". A result over 95 bytes is cut.
std::string tafsir_part_words(platform::LayoutLibrary& layouts, int part, int parts) {
  const std::string format = state::code_words(layouts, catalogue::kTafsirPartWords);
  char text[96];
  std::snprintf(text, sizeof text, format.c_str(), part, parts);
  return text;
}

void TafsirPlayer::start() {
  state::AppState& s = c_.state;
  // The gifts of tafsir mode answer no press.
  gifts_.lay_out_part();
  if (s.seek_track) {
    s.seek_track->set_position(platform::kDesignWidth / 2 - width_of(*s.seek_track) / 2, kTrackY);
    c_.objects.put_on_screen(s.seek_track);
    c_.services.log.write(platform::format_real(s.seek_track->x()));
    if (s.seek_knob) {
      // The knob is placed from the track's position, so the track must be set first; its height
      // comes to 50 - 6 = 44. mirrored moves the starting place to the right-hand end in a
      // right-to-left language.
      s.seek_knob->set_position(SeekBar(c_).mirrored(s.seek_track->x()),
                                s.seek_track->y() - kKnobRise);
      c_.objects.put_on_screen(s.seek_knob);
    }
  }
  show_title();
  start_track();
}

void TafsirPlayer::show_title() {
  // The old lines must go before name_ and part_ are overwritten, or they would stay on screen
  // with nothing here left to remove them.
  take_title_off();
  const state::AppState& s = c_.state;
  const catalogue::SurahEntry* entry = catalogue::SurahCatalogue::find(s.surah);
  const std::string_view arabic = catalogue::arabic_name(s.surah);
  if (entry == nullptr || arabic.empty()) return;
  platform::LayoutLibrary& layouts = c_.services.layouts;
  // The name is set in Arabic, right to left, whatever the child's language; only the part line
  // follows the language's font and direction.
  name_ = title_line("tafsirName", kNameY, kNameHeight, 26, "arabic", true,
                     "سورة " + std::string(arabic));
  c_.objects.put_on_screen(name_);
  // A surah of one part has no part to name.
  if (!entry->has_parts()) return;
  part_ =
      title_line("tafsirPart", kPartY, kPartHeight, 16, layouts.text_font(),
                 layouts.right_to_left(), tafsir_part_words(layouts, s.part, entry->part_count));
  c_.objects.put_on_screen(part_);
}

// The clean-up calls this in every mode, so both pointers may be null here.
void TafsirPlayer::take_title_off() {
  c_.objects.take_off_screen(name_);
  c_.objects.take_off_screen(part_);
  name_.reset();
  part_.reset();
}

void TafsirPlayer::start_track() {
  state::AppState& s = c_.state;
  const SeekBar bar(c_);
  bar.register_handlers();
  if (auto part = catalogue::SurahCatalogue::part_for_lists(shown_.surah, shown_.part))
    s.tafsir_tracks = {part->tafsir_track()};
  if (s.tafsir_tracks.empty()) return;
  std::string error;
  s.tafsir_track_sound = c_.services.audio.sound(s.tafsir_tracks[0], error);
  // Without its sound the player stays silent: the knob rests at the start, the gifts stay.
  if (!s.tafsir_track_sound)
    c_.services.log.write("sound " + s.tafsir_tracks[0] + " cannot be played: " + error);
  // The slot is checked before the cast, because converting a NaN, infinite or negative value to
  // size_t is not defined.
  if (!std::isfinite(s.tafsir_sound_slot) || s.tafsir_sound_slot < 0) return;
  const auto index = static_cast<size_t>(s.tafsir_sound_slot);
  if (s.tafsir_sounds.size() <= index) s.tafsir_sounds.resize(index + 1);
  // A missing sound is stored too, as null, so the slot cannot still hold an earlier part's sound
  // when play_track_from reads it.
  s.tafsir_sounds[index] = s.tafsir_track_sound;
  bar.play_track_from(0);
}

}  // namespace lumisa::recitation
