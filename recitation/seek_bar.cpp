#include "recitation/seek_bar.h"

#include <algorithm>
#include <cmath>

#include "catalogue/asset_names.h"

namespace lumisa::recitation {

namespace {
constexpr const char* kPressKey = "dragPressHandler";
constexpr const char* kReleaseKey = "dragReleaseHandler";
constexpr const char* kTickKey = "enterFrameHandler";

// The tick sets the knob this far left of the point the position gives.
constexpr double kTickOffset = -3;
}  // namespace

double width_of(const platform::Node& node) {
  const platform::Rect r = node.stage_bounds();
  return r.empty() ? 0 : r.w;
}

void SeekBar::register_handlers() const {
  const SeekBar bar = *this;
  if (c_.state.seek_knob) {
    c_.state.seek_knob->on(platform::EventType::Press, kPressKey,
                           [bar](const platform::PointerEvent&) { bar.on_knob_press(); });
  }
  platform::Node& root = c_.services.stage.root();
  root.on(platform::EventType::Release, kReleaseKey,
          [bar](const platform::PointerEvent&) { bar.on_knob_release(); });
  root.on(platform::EventType::Tick, kTickKey,
          [bar](const platform::PointerEvent&) { bar.on_frame(); });
}

platform::SoundPtr SeekBar::tafsir_sound() const {
  const state::AppState& s = c_.state;
  if (!std::isfinite(s.tafsir_sound_slot) || s.tafsir_sound_slot < 0) return nullptr;
  const auto index = static_cast<size_t>(s.tafsir_sound_slot);
  return index < s.tafsir_sounds.size() ? s.tafsir_sounds[index] : nullptr;
}

double SeekBar::travel() const {
  const state::AppState& s = c_.state;
  if (!s.seek_track || !s.seek_knob) return 0;
  return width_of(*s.seek_track) - width_of(*s.seek_knob);
}

void SeekBar::play_track_from(double position) const {
  state::AppState& s = c_.state;
  s.playing = true;
  s.recitation_channel = c_.services.audio.play(tafsir_sound(), position);
}

void SeekBar::stop_track() const {
  c_.state.playing = false;
  c_.state.recitation_channel.stop();
}

bool SeekBar::right_to_left() const {
  return c_.services.layouts.right_to_left();
}

double SeekBar::mirrored(double x) const {
  // The knob's left edge reflected within its travel: right to left, the knob at the track's
  // right end stands where it stands at the left end left to right.
  if (!right_to_left() || !c_.state.seek_track) return x;
  return 2 * c_.state.seek_track->x() + travel() - x;
}

void SeekBar::on_knob_press() const {
  state::AppState& s = c_.state;
  if (!s.seek_track || !s.seek_knob) return;
  // Left to right the knob may not reach the track's very start; right to left, its very end.
  const double left = right_to_left() ? s.seek_track->x() : s.seek_track->x() + 1;
  const platform::Rect bounds{left, s.seek_knob->y(), travel() - 1, 0};
  s.dragging = true;
  s.seek_knob->goto_and_stop(catalogue::kSeekBarKnobHeldState);
  c_.services.stage.start_drag(s.seek_knob, bounds);
}

void SeekBar::on_knob_release() const {
  state::AppState& s = c_.state;
  if (!s.dragging) return;
  c_.services.stage.stop_drag();
  if (s.seek_knob) s.seek_knob->goto_and_stop(1);
  const platform::SoundPtr sound = tafsir_sound();
  const double length = sound ? sound->length_ms : 0;
  const double along = travel();
  // A knob as wide as its track has nowhere to go: it seeks to the start.
  s.seek_target_ms = along > 0 && s.seek_track && s.seek_knob
                         ? (mirrored(s.seek_knob->x()) - s.seek_track->x()) / along * length
                         : 0;
  stop_track();
  play_track_from(s.seek_target_ms);
  s.dragging = false;
}

void SeekBar::on_frame() const {
  state::AppState& s = c_.state;
  if (s.recitation_channel.idle()) return;
  if (s.dragging || !s.playing || !s.seek_track || !s.seek_knob) return;
  const platform::SoundPtr sound = tafsir_sound();
  const double length = sound ? sound->length_ms : 0;
  // A track of no length stays at its start.
  const double played = length > 0 ? s.recitation_channel.position() / length : 0;
  s.seek_knob->set_x(mirrored(s.seek_track->x() + played * travel() + kTickOffset));
  if (const int steps = s.seek_track->state_count() - 1; steps > 0)
    s.seek_track->goto_and_stop(
        1 + static_cast<int>(std::lround(std::clamp(played, 0.0, 1.0) * steps)));
}

}  // namespace lumisa::recitation
