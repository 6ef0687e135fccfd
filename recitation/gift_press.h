#pragma once

// What the replay press of a finished part and the press of book mode have in common: which gift
// was pressed, and the gift's animation that answers the press.

#include <vector>

#include "platform/scene/node.h"
#include "state/app_state.h"

namespace lumisa::recitation {

// The gift of `gifts` whose clip is the object handling `event` and whose direct child (the gift's
// own artwork) was pressed; nullptr for a press on a deeper element or on anything else.
state::GiftPtr pressed_gift(const std::vector<state::GiftPtr>& gifts,
                            const platform::PointerEvent& event);

// Starts the pressed gift's animation; in a surah whose gifts hold a FLOWER clip that clip plays
// instead, and a gift without one is left still.
void animate_pressed_gift(int surah, const state::Gift& gift);

}  // namespace lumisa::recitation
