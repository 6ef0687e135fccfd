#include "recitation/gift_maker.h"

#include <cmath>
#include <string>
#include <utility>

#include "catalogue/asset_names.h"
#include "catalogue/gift_table.h"
#include "catalogue/surah_entry.h"

namespace lumisa::recitation {

void GiftMaker::give_gift(int surah, int v) {
  make_gift(surah, v);
  c_.services.log.write(std::to_string(surah) + " " + std::to_string(v));
}

void GiftMaker::lay_out_part() {
  state::AppState& s = c_.state;
  s.verse_index = catalogue::start_index(shown_.part);
  const auto last = static_cast<int>(s.verse_sounds.size()) - 1;
  for (int i = s.verse_index; i <= last; ++i) give_gift(shown_.surah, i);
}

// Order matters and is kept as the app has always done it: pool, shuffle, make, show rule,
// placement (made whether shown or not), the surah-105 layering, the list, then the scale.
void GiftMaker::make_gift(int surah, int v) {
  state::AppState& s = c_.state;
  const catalogue::GiftTable* table = catalogue::find_gift_table(surah);
  if (table == nullptr) return;

  // 1-2. A fresh pool at every call, shuffled with 10 x L random swaps where the table says so.
  s.gift_pool = table->pool_names();
  if (table->shuffled) {
    const size_t length = s.gift_pool.size();
    for (size_t i = 0; i < 10 * length; ++i) {
      const auto a = static_cast<size_t>(std::floor(c_.services.random.next() * length));
      const auto b = static_cast<size_t>(std::floor(c_.services.random.next() * length));
      std::swap(s.gift_pool[a], s.gift_pool[b]);
    }
  }
  if (v < 0 || static_cast<size_t>(v) >= s.gift_pool.size()) return;

  // 3. The gift itself, resting on its first state until a tap plays it.
  const std::string& asset = s.gift_pool[static_cast<size_t>(v)];
  platform::ClipPtr clip = c_.services.layouts.make_clip(asset);
  if (!clip) {
    c_.services.log.write("gift " + asset + " is missing from the pack");
    return;
  }
  clip->start(1, false);
  auto gift = std::make_shared<state::Gift>();
  gift->clip = clip;
  s.last_gift = gift;

  // 4. Shown while fewer gifts were made for the entries after entry 0 than there are entries.
  s.verses_in_part = static_cast<int32_t>(s.verse_sounds.size()) - 1;
  s.gifts_in_part = static_cast<int32_t>(s.gift_list.size()) - (shown_.part == 1 ? 1 : 0);
  const bool shown = s.gifts_in_part < s.verses_in_part;
  platform::Node* screen = c_.services.stage.screen();
  if (shown && screen != nullptr) c_.objects.put_inside(*screen, clip);

  // 5. Placement and turn.
  if (auto place = table->place_of(shown_.part, v)) {
    const auto slot = static_cast<size_t>(place->slot);
    if (slot < s.gift_slot_x.size() && slot < s.gift_slot_y.size()) {
      const double x = s.gift_slot_x[slot], y = s.gift_slot_y[slot];
      if (place->mirrored)
        clip->set_position(-x, -y);
      else
        clip->set_position(x, y);
    }
  }
  clip->set_rotation(table->turn_of(v));
  // The verse frame drawn from a shuffled pool into a gift's slot: a gift-sized bunch of bubbles,
  // not garlands across the screen.
  if (asset == catalogue::kVerseFrameGift) {
    const auto place = table->place_of(shown_.part, v);
    const bool in_a_slot = place && place->slot != 0;
    if (platform::Node* garlands = clip->find(catalogue::kVerseFrameGarlands))
      garlands->set_visible(!in_a_slot);
    if (platform::Node* bubbles = clip->find(catalogue::kVerseFrameBubbles))
      bubbles->set_visible(in_a_slot);
  }
  if (table->writes_yes_line(shown_.part, v)) c_.services.log.write("yes");

  // 6. Surah 105 keeps its front element in front of every gift.
  if (shown && screen != nullptr && !table->front_element.empty()) {
    if (platform::Node* front = screen->find(table->front_element);
        front != nullptr && front->parent() == screen) {
      screen->swap_children(clip.get(), front);
    }
  }

  // The gift knows its verse and joins the list at its scale.
  gift->verse_index = v;
  s.gift_list.push_back(gift);
  clip->set_scale(table->scale);

  if (shown && screen != nullptr) c_.objects.trace_add(*clip);
  if (c_.services.trace.enabled()) {
    c_.services.trace.line("gift " + asset + " verse " + std::to_string(v) + " at " +
                           platform::format_real(clip->x()) + " " +
                           platform::format_real(clip->y()) + " rot " +
                           platform::format_real(clip->rotation()) + " scale " +
                           platform::format_real(clip->scale()) + (shown ? " shown" : " unshown"));
  }
}

}  // namespace lumisa::recitation
