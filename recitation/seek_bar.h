#pragma once

// The tafsir player's seek bar and the handlers it shares over the whole run: the knob's press, the
// release anywhere on the screen and the per-frame tick, with play_track_from and stop_track.
//
// The handlers are registered once (under their own names, so registering again does nothing) and
// never taken off: on the stage root for the release and the tick, on the knob for its press. They
// outlive every surah screen, so they hold nothing of one: only the app's context, whose state
// (the track, the knob, the sound and the channel) is kept for the whole run.

#include "state/app_context.h"

namespace lumisa::recitation {

class SeekBar {
 public:
  explicit SeekBar(state::AppContext context) : c_(context) {}

  // Registers the three handlers; the knob's press on the knob shown now.
  void register_handlers() const;

  // Plays tafsir_sounds[tafsir_sound_slot] from `position` ms on recitation_channel.
  void play_track_from(double position) const;
  void stop_track() const;

  void on_knob_press() const;
  void on_knob_release() const;
  void on_frame() const;

  // The tafsir sound, tafsir_sounds[tafsir_sound_slot]; nullptr when there is none.
  platform::SoundPtr tafsir_sound() const;
  // How far the knob travels: the track's width less the knob's.
  double travel() const;

  // In a language written right to left the bar runs the other way: it fills from the right and
  // the knob moves right to left.
  bool right_to_left() const;
  // A knob position reflected within the knob's travel (itself left to right).
  double mirrored(double x) const;

 private:
  state::AppContext c_;
};

// The width of an object's artwork, in design units (0 for none).
double width_of(const platform::Node& node);

}  // namespace lumisa::recitation
