#pragma once

// Finished work on the index: a star inside each finished part's button in an
// open sub-menu, and on a surah's own button once every part of it is finished. The stars are
// children of the buttons, put there each time the clip comes to rest on its closed or open state,
// and take no touches, so a tap on one is a tap on the button under it.

#include "catalogue/selection_table.h"
#include "platform/scene/clip.h"
#include "state/app_context.h"

namespace lumisa::index {

inline constexpr const char* kDoneStarAsset = "index_done_star";
inline constexpr const char* kDoneStarName = "progressStar";
// How far the star's foot stands above a part ball's lower edge, and where its middle stands on a
// surah's card, as a share of the card's height from its top.
inline constexpr double kDoneStarInset = 4;
inline constexpr double kCardStarHeight = 0.52;

void show_progress(platform::Clip& clip, const catalogue::SelectionRow& row,
                   state::AppContext& context);

}  // namespace lumisa::index
