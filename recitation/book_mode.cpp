#include "recitation/book_mode.h"

#include <optional>

#include "catalogue/asset_names.h"
#include "catalogue/layout_table.h"
#include "recitation/gift_press.h"

namespace lumisa::recitation {

namespace {
// A key of its own: the replay press of a finished part is another handler, and must never make
// this one look like a repeat of it.
constexpr const char* kBookPressKey = "fl_Book/fl_displayGift_DOWN";
}  // namespace

void BookMode::enter() {
  gifts_.lay_out_part();
  // The part's gifts all appear at once, with one sound for them.
  if (!c_.state.gift_list.empty()) c_.effects.play(catalogue::kGiftEffect);
  show_hint();
  for (const state::GiftPtr& gift : c_.state.gift_list) {
    gift->clip->on(platform::EventType::Press, kBookPressKey,
                   [this](const platform::PointerEvent& e) { on_gift_press(e); });
  }
}

platform::Node* BookMode::hint() const {
  platform::Node* screen = c_.services.stage.screen();
  return screen ? screen->find(catalogue::kBookHint) : nullptr;
}

// The hand points up at the highest gift (the first in reading order among equals), its
// fingertip just inside the gift's lower half, drawn in front of the gifts. The opening verse's
// gift drawn as garlands around the verse card is no gift a child sees: the hand would point at
// the empty card.
void BookMode::show_hint() {
  platform::Node* hand = hint();
  if (hand == nullptr) return;
  std::optional<platform::Rect> target;
  for (const state::GiftPtr& gift : c_.state.gift_list) {
    if (!c_.objects.on_screen(gift->clip)) continue;
    if (const platform::Node* garlands = gift->clip->find(catalogue::kVerseFrameGarlands);
        garlands && garlands->visible())
      continue;
    const platform::Rect r = gift->clip->stage_bounds();
    // A mirrored opening gift stands off the stage, where no finger can reach it.
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    if (r.empty() || cx < 0 || cy < 0 || cx > platform::kDesignWidth ||
        cy > platform::kDesignHeight)
      continue;
    if (!target || r.y + r.h / 2 < target->y + target->h / 2 - 1 ||
        (r.y + r.h / 2 <= target->y + target->h / 2 + 1 && r.x > target->x))
      target = r;
  }
  if (!target) return;
  hand->set_position(target->x + target->w / 2 + 6, target->y + target->h * 0.7);
  if (platform::Node* screen = hand->parent()) screen->add_child(hand->shared_from_this());
  hand->set_visible(true);
  if (auto* clip = dynamic_cast<platform::Clip*>(hand)) clip->play();
}

void BookMode::hide_hint() {
  if (platform::Node* hand = hint()) {
    hand->set_visible(false);
    if (auto* clip = dynamic_cast<platform::Clip*>(hand)) clip->stop();
  }
}

void BookMode::on_gift_press(const platform::PointerEvent& event) {
  state::AppState& s = c_.state;
  const state::GiftPtr pressed = pressed_gift(s.gift_list, event);
  if (!pressed) return;
  animate_pressed_gift(shown_.surah, *pressed);
  hide_hint();
  verses_.show_verse_picture(shown_.surah, pressed->verse_index);
  verses_.play_verse_sound(shown_.surah, pressed->verse_index);
  // The verse plays alone: its end moves nothing on.
  s.verse_index = state::kFinishedVerseIndex;
}

}  // namespace lumisa::recitation
