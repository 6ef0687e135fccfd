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
  if (c_.state.fader_btn) {
    c_.state.fader_btn->on(platform::EventType::Press, kPressKey,
                           [bar](const platform::PointerEvent&) { bar.dragPressHandler(); });
  }
  platform::Node& root = c_.services.stage.root();
  root.on(platform::EventType::Release, kReleaseKey,
          [bar](const platform::PointerEvent&) { bar.dragReleaseHandler(); });
  root.on(platform::EventType::Tick, kTickKey,
          [bar](const platform::PointerEvent&) { bar.enterFrameHandler(); });
}

platform::SoundPtr SeekBar::tafsir_sound() const {
  const state::AppState& s = c_.state;
  if (!std::isfinite(s.mp3Index) || s.mp3Index < 0) return nullptr;
  const auto index = static_cast<size_t>(s.mp3Index);
  return index < s.mp3Players.size() ? s.mp3Players[index] : nullptr;
}

double SeekBar::travel() const {
  const state::AppState& s = c_.state;
  if (!s.track_mc || !s.fader_btn) return 0;
  return width_of(*s.track_mc) - width_of(*s.fader_btn);
}

void SeekBar::playSound(double position) const {
  state::AppState& s = c_.state;
  s.playing = true;
  s.mySoundChanel1 = c_.services.audio.play(tafsir_sound(), position);
}

void SeekBar::stopSound() const {
  c_.state.playing = false;
  c_.state.mySoundChanel1.stop();
}

bool SeekBar::right_to_left() const {
  return c_.services.layouts.right_to_left();
}

double SeekBar::mirrored(double x) const {
  // The knob's left edge reflected within its travel: right to left, the knob at the track's
  // right end stands where it stands at the left end left to right.
  if (!right_to_left() || !c_.state.track_mc) return x;
  return 2 * c_.state.track_mc->x() + travel() - x;
}

void SeekBar::dragPressHandler() const {
  state::AppState& s = c_.state;
  if (!s.track_mc || !s.fader_btn) return;
  // Left to right the knob may not reach the track's very start; right to left, its very end.
  const double left = right_to_left() ? s.track_mc->x() : s.track_mc->x() + 1;
  const platform::Rect bounds{left, s.fader_btn->y(), travel() - 1, 0};
  s.dragging = true;
  s.fader_btn->goto_and_stop(catalogue::kSeekBarKnobHeldState);
  c_.services.stage.start_drag(s.fader_btn, bounds);
}

void SeekBar::dragReleaseHandler() const {
  state::AppState& s = c_.state;
  if (!s.dragging) return;
  c_.services.stage.stop_drag();
  if (s.fader_btn) s.fader_btn->goto_and_stop(1);
  const platform::SoundPtr sound = tafsir_sound();
  const double length = sound ? sound->length_ms : 0;
  const double along = travel();
  // A knob as wide as its track has nowhere to go: it seeks to the start.
  s.mp3Position = along > 0 && s.track_mc && s.fader_btn
                      ? (mirrored(s.fader_btn->x()) - s.track_mc->x()) / along * length
                      : 0;
  stopSound();
  playSound(s.mp3Position);
  s.dragging = false;
}

void SeekBar::enterFrameHandler() const {
  state::AppState& s = c_.state;
  if (s.mySoundChanel1.idle()) return;
  if (s.dragging || !s.playing || !s.track_mc || !s.fader_btn) return;
  const platform::SoundPtr sound = tafsir_sound();
  const double length = sound ? sound->length_ms : 0;
  // A track of no length stays at its start.
  const double played = length > 0 ? s.mySoundChanel1.position() / length : 0;
  s.fader_btn->set_x(mirrored(s.track_mc->x() + played * travel() + kTickOffset));
  if (const int steps = s.track_mc->state_count() - 1; steps > 0)
    s.track_mc->goto_and_stop(1 +
                              static_cast<int>(std::lround(std::clamp(played, 0.0, 1.0) * steps)));
}

}  // namespace lumisa::recitation
