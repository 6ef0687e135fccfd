#include "recitation/verse_cycle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "catalogue/asset_names.h"
#include "catalogue/surah_catalogue.h"
#include "recitation/gift_press.h"

namespace lumisa::recitation {

namespace {
constexpr const char* kReplayKey = "fl_displayGift_DOWN";
constexpr const char* kEchoPauseKey = "echoPause";
constexpr double kTicksPerSecond = 30;
constexpr const char* kPartDoneName = "partdone";
constexpr const char* kMarksName = "verseMarks";
// The marks stand in a row in the bottom right-hand corner of the stage, below the gifts and the
// last button, right of the surah's name (and of surah 105's bushes, for its six marks). The
// first verse's mark is the rightmost: the row fills from the right, as the verses read.
constexpr double kMarksRightX = 832;
constexpr double kMarksY = 467;
constexpr double kMarkPitch = 16;
}  // namespace

VerseCycle::~VerseCycle() {
  end_echo_pause();
}

void VerseCycle::start() {
  hearing_ = 1;
  const int surah = shown_.surah;
  show_verse_picture(surah, c_.state.verse_index);
  play_verse_sound(surah, c_.state.verse_index);
  gifts_.give_gift(surah, c_.state.verse_index);
  // After the verse's own three steps, so that they come first as they always have.
  show_marks();
}

void VerseCycle::place_at_anchor(platform::Node& node, bool stars) const {
  const catalogue::SurahEntry* entry = catalogue::SurahCatalogue::find(shown_.surah);
  if (entry == nullptr) return;
  const catalogue::Anchor& anchor = stars ? entry->stars_anchor : entry->picture_anchor;
  if (anchor.is_fixed()) {
    node.set_position(anchor.point.x, anchor.point.y);
    return;
  }
  platform::Node* screen = c_.services.stage.screen();
  platform::Node* marker = screen ? screen->find(anchor.marker) : nullptr;
  if (marker == nullptr) return;
  const platform::Point p = marker->world_transform().apply({0, 0});
  node.set_position(p.x, p.y);
}

void VerseCycle::show_verse_picture(int surah, int index) {
  state::AppState& s = c_.state;
  c_.objects.take_off_screen(s.verse_picture);
  if (auto part = catalogue::SurahCatalogue::part_for_lists(surah, shown_.part))
    s.verse_pictures = part->picture_list();
  if (index < 0 || static_cast<size_t>(index) >= s.verse_pictures.size()) return;
  auto picture = c_.services.layouts.make_picture(s.verse_pictures[static_cast<size_t>(index)],
                                                  "displaypicture");
  if (!picture) {
    c_.services.log.write("picture " + s.verse_pictures[static_cast<size_t>(index)] +
                          " is missing from the pack");
    return;
  }
  s.verse_picture = picture;
  place_at_anchor(*picture, false);
  c_.objects.put_on_screen(picture);
}

void VerseCycle::play_verse_sound(int surah, int index) {
  state::AppState& s = c_.state;
  if (auto part = catalogue::SurahCatalogue::part_for_lists(surah, shown_.part))
    s.verse_sounds = part->recitation_list();
  c_.services.audio.stop_all();
  end_echo_pause();
  if (index < 0 || static_cast<size_t>(index) >= s.verse_sounds.size()) return;
  const std::string& name = s.verse_sounds[static_cast<size_t>(index)];
  std::string error;
  platform::SoundPtr sound = c_.services.audio.sound(name, error);
  if (!sound) {
    // A verse whose sound cannot be decoded is passed over as if it had been heard: an empty
    // sound completes at the next loop turn, so the recitation moves on in its usual order.
    c_.services.log.write("sound " + name + " cannot be played: " + error);
    auto empty = std::make_shared<platform::Sound>();
    empty->name = name;
    sound = empty;
  }
  heard_ = sound;
  s.recitation_channel = c_.services.audio.play(sound, 0);
  // The channel may outlive this showing of the surah screen: its completion then finds no one.
  s.recitation_channel.on_complete([this, alive = std::weak_ptr<VerseCycle*>(alive_)] {
    if (alive.lock()) next_verse();
  });
  // The next verse runs on from this one's last sample; asked once this event is over, when
  // verse_index tells whether the end of this verse leads on to it (a book-mode replay does not).
  // The screen may be gone by then: only the state and the audio are used. A verse to be heard
  // again runs on into itself. A silence to say it back comes between hearings instead.
  if (c_.preferences.echo()) return;
  const bool again = hearing_ < c_.preferences.repeat();
  s.recitation_channel.set_follow_on(
      [&s, &audio = c_.services.audio, index, again]() -> platform::SoundPtr {
        const auto next = static_cast<size_t>(index) + (again ? 0 : 1);
        std::string unused;
        return s.verse_index == index && next < s.verse_sounds.size()
                   ? audio.sound(s.verse_sounds[next], unused)
                   : nullptr;
      });
}

void VerseCycle::next_verse() {
  if (c_.preferences.echo() && heard_) {
    start_echo_pause(*heard_);
    return;
  }
  after_hearing();
}

void VerseCycle::start_echo_pause(const platform::Sound& heard) {
  const auto ticks =
      static_cast<uint64_t>(std::max(1.0, std::ceil(heard.length_ms * kTicksPerSecond / 1000.0)));
  c_.services.trace.line("echo-pause " + heard.name + " " + std::to_string(ticks));
  // Counted from the tick after this one, which may come in this very turn: the silence spans
  // `ticks` whole tick intervals.
  platform::Stage& stage = c_.services.stage;
  echo_ends_on_tick_ = stage.tick_count() + 1 + ticks;
  stage.root().on(
      platform::EventType::Tick, kEchoPauseKey,
      [this, &stage, alive = std::weak_ptr<VerseCycle*>(alive_)](const platform::PointerEvent&) {
        if (!alive.lock() || !echo_ends_on_tick_ || stage.tick_count() < *echo_ends_on_tick_)
          return;
        end_echo_pause();
        after_hearing();
      });
}

void VerseCycle::end_echo_pause() {
  echo_ends_on_tick_.reset();
  c_.services.stage.root().off(platform::EventType::Tick, kEchoPauseKey);
}

void VerseCycle::after_hearing() {
  state::AppState& s = c_.state;
  // Memorising: the verse again, as many times as the family chose, before the next one; a
  // verse replayed alone (book mode) is heard once.
  if (hearing_ < c_.preferences.repeat() && s.verse_index >= 0 &&
      s.verse_index < static_cast<int32_t>(s.verse_sounds.size())) {
    ++hearing_;
    play_verse_sound(shown_.surah, s.verse_index);
    return;
  }
  hearing_ = 1;
  light_mark(s.verse_index);
  if (s.verse_index < static_cast<int32_t>(s.verse_sounds.size()) - 1) {
    ++s.verse_index;
    show_verse_picture(shown_.surah, s.verse_index);
    play_verse_sound(shown_.surah, s.verse_index);
    gifts_.give_gift(shown_.surah, s.verse_index);
    return;
  }
  finish();
}

void VerseCycle::finish() {
  state::AppState& s = c_.state;
  const bool just_finished = s.verse_index != state::kFinishedVerseIndex;
  if (just_finished) {
    c_.objects.take_off_screen(s.stars);
    if (platform::ClipPtr stars =
            c_.services.layouts.make_clip(catalogue::kStarsAsset, "groupstars")) {
      // The stars play once and rest on their last state.
      const int last = stars->state_count();
      stars->set_setup(last, [](platform::Clip& clip) { clip.stop(); });
      stars->start(1, last > 1);
      s.stars = stars;
      place_at_anchor(*stars, true);
      c_.objects.put_on_screen(stars);
    }
    end_celebration();
    if (platform::ClipPtr party =
            c_.services.layouts.make_clip(catalogue::kCelebrationAsset, "celebration")) {
      // Played once, in the empty verse card, then the finished part's picture takes its place.
      const int last = party->state_count();
      party->set_setup(last, [alive = std::weak_ptr<VerseCycle*>(alive_)](platform::Clip&) {
        if (auto self = alive.lock()) (*self)->celebration_played();
      });
      party->start(1, last > 1);
      celebration_ = party;
      place_at_anchor(*party, false);
      c_.objects.put_on_screen(party);
    }
  }
  if (just_finished) c_.progress.record(shown_.surah, shown_.part);
  s.verse_index = state::kFinishedVerseIndex;
  c_.services.audio.stop_all();
  c_.objects.take_off_screen(s.verse_picture);
  if (!just_finished) return;
  c_.effects.play(catalogue::kStarsEffect);
  for (const state::GiftPtr& gift : s.gift_list) {
    gift->clip->on(platform::EventType::Press, kReplayKey,
                   [this](const platform::PointerEvent& e) { on_gift_press(e); });
  }
}

void VerseCycle::celebration_played() {
  end_celebration();
  part_done_ = c_.services.layouts.make_picture(catalogue::kPartDoneAsset, kPartDoneName);
  if (part_done_) {
    part_done_->set_touchable(false);
    place_at_anchor(*part_done_, false);
    c_.objects.put_on_screen(part_done_);
  }
  c_.effects.play(catalogue::kCheerEffect);
}

void VerseCycle::show_marks() {
  take_marks_off();
  const state::AppState& s = c_.state;
  auto part = catalogue::SurahCatalogue::part_for_lists(s.surah, s.part);
  if (!part) return;
  first_marked_ = catalogue::start_index(s.part);
  const int count = static_cast<int>(part->recitation_list().size()) - first_marked_;
  if (count <= 0) return;
  auto row = std::make_shared<platform::Node>(platform::NodeKind::Group, kMarksName);
  row->set_touchable(false);
  for (int i = 0; i < count; ++i) {
    auto mark = c_.services.layouts.make_picture(catalogue::kVerseMarkAsset);
    if (!mark) return;
    mark->set_position(-i * kMarkPitch, 0);
    row->add_child(mark);
  }
  row->set_position(kMarksRightX, kMarksY);
  marks_ = row;
  c_.objects.put_on_screen(row);
}

void VerseCycle::light_mark(int index) {
  if (!marks_) return;
  const int k = index - first_marked_;
  const auto& marks = marks_->children();
  if (k < 0 || k >= static_cast<int>(marks.size())) return;
  marks[static_cast<size_t>(k)]->set_asset(std::string(catalogue::kVerseMarkLitAsset));
}

void VerseCycle::take_marks_off() {
  c_.objects.take_off_screen(marks_);
  marks_.reset();
}

void VerseCycle::end_celebration() {
  if (c_.objects.take_off_screen(part_done_)) part_done_.reset();
  if (!celebration_) return;
  celebration_->stop();
  c_.objects.take_off_screen(celebration_);
  // It may be the clip whose set-up is running now.
  c_.services.stage.release_later(std::move(celebration_));
  celebration_.reset();
}

void VerseCycle::on_gift_press(const platform::PointerEvent& event) {
  state::AppState& s = c_.state;
  const state::GiftPtr pressed = pressed_gift(s.gift_list, event);
  if (!pressed) return;
  end_celebration();
  animate_pressed_gift(shown_.surah, *pressed);
  hearing_ = 1;
  const int v = pressed->verse_index;
  show_verse_picture(shown_.surah, v);
  play_verse_sound(shown_.surah, v);
  s.verse_index = v;
}

}  // namespace lumisa::recitation
