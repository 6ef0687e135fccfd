/*
 * Matches a press to its gift by comparing nodes, then plays either the whole gift clip or the
 * flower inside it.
 */
#include "recitation/gift_press.h"

#include "catalogue/surah_catalogue.h"
#include "platform/scene/clip.h"

namespace lumisa::recitation {

namespace {
constexpr const char* kFlowerClip = "FLOWER";
}

state::GiftPtr pressed_gift(const std::vector<state::GiftPtr>& gifts,
                            const platform::PointerEvent& event) {
  if (event.target == nullptr || event.current == nullptr) return nullptr;
  // A press on the clip itself fails here too, since its parent is another node.
  if (event.target->parent() != event.current) return nullptr;
  for (const state::GiftPtr& gift : gifts)
    if (gift->clip.get() == event.current) return gift;
  return nullptr;
}

void animate_pressed_gift(int surah, const state::Gift& gift) {
  const catalogue::SurahEntry* entry = catalogue::SurahCatalogue::find(surah);
  // A surah without a catalogue entry plays the whole clip.
  if (entry != nullptr && entry->tap_animates_flower) {
    if (auto* flower = dynamic_cast<platform::Clip*>(gift.clip->find(kFlowerClip))) flower->play();
    return;
  }
  gift.clip->play();
}

}  // namespace lumisa::recitation
