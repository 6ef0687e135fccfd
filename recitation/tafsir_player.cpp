#include "recitation/tafsir_player.h"

#include <cmath>
#include <string>

#include "catalogue/surah_catalogue.h"

namespace lumisa::recitation {

namespace {
// Where the track stands: centred on the design width, this far down.
constexpr double kTrackY = 50;
// The knob stands this far above the track.
constexpr double kKnobRise = 6;
}  // namespace

void TafsirPlayer::start() {
  state::AppState& s = c_.state;
  // The gifts of tafsir mode answer no press.
  gifts_.lay_out_part();
  if (s.track_mc) {
    s.track_mc->set_position(platform::kDesignWidth / 2 - width_of(*s.track_mc) / 2, kTrackY);
    c_.objects.put_on_screen(s.track_mc);
    c_.services.log.write(platform::format_real(s.track_mc->x()));
    if (s.fader_btn) {
      s.fader_btn->set_position(SeekBar(c_).mirrored(s.track_mc->x()), s.track_mc->y() - kKnobRise);
      c_.objects.put_on_screen(s.fader_btn);
    }
  }
  Media();
}

void TafsirPlayer::Media() {
  state::AppState& s = c_.state;
  const SeekBar bar(c_);
  bar.register_handlers();
  if (auto part = catalogue::SurahCatalogue::part_for_lists(shown_.surah, shown_.part))
    s.Array_T = {part->tafsir_track()};
  if (s.Array_T.empty()) return;
  std::string error;
  s.ST = c_.services.audio.sound(s.Array_T[0], error);
  // Without its sound the player stays silent: the knob rests at the start, the gifts stay.
  if (!s.ST) c_.services.log.write("sound " + s.Array_T[0] + " cannot be played: " + error);
  if (!std::isfinite(s.mp3Index) || s.mp3Index < 0) return;
  const auto index = static_cast<size_t>(s.mp3Index);
  if (s.mp3Players.size() <= index) s.mp3Players.resize(index + 1);
  s.mp3Players[index] = s.ST;
  bar.playSound(0);
}

}  // namespace lumisa::recitation
