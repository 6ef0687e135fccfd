#include "recitation/book_mode.h"

#include "recitation/catalogue/asset_names.h"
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
  if (!c_.state.ArrayGift.empty()) c_.effects.play(catalogue::kGiftEffect);
  for (const state::GiftPtr& gift : c_.state.ArrayGift) {
    gift->clip->on(platform::EventType::Press, kBookPressKey,
                   [this](const platform::PointerEvent& e) { fl_displayGift_DOWN(e); });
  }
}

void BookMode::fl_displayGift_DOWN(const platform::PointerEvent& event) {
  state::AppState& s = c_.state;
  const state::GiftPtr pressed = pressed_gift(s.ArrayGift, event);
  if (!pressed) return;
  animate_pressed_gift(s.AlSoura, *pressed);
  verses_.getpicture(s.AlSoura, pressed->AlAeh);
  verses_.getSound(s.AlSoura, pressed->AlAeh);
  // The verse plays alone: its end moves nothing on.
  s.AlAeh = kFinished;
}

}  // namespace lumisa::recitation
