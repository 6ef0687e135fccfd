#pragma once

// The cross-promotion banners for the maker's other apps. Each banner is a clip whose states are
// its entries; made with its screen, it shows a random entry and stays on it, and a press (touch
// down) opens the listing page of the entry shown. They are bound to their symbols, so they work
// wherever a layout places them, and nothing else reads or drives them.
//
// Ordering rule: the creation set-up (the first state's) sets the first entry's link and then
// moves to the drawn entry; that entry's own set-up runs after the creation set-up has returned
// and sets its link, so the link that holds once the child can press is always the entry shown's.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/random.h"
#include "platform/base/settings.h"
#include "platform/scene/layout.h"
#include "state/outbound_links.h"

namespace lumisa::promo {

// random_banner_entry: a whole number from 1 to n, each with the same chance, from the
// platform's uniform number in [0, 1). n below 1 counts as 1.
int random_banner_entry(platform::RandomSource& random, int n);

// The store ids of a banner's entries, from the build settings; nullptr for an unknown symbol.
const std::vector<std::string>* banner_store_ids(const platform::Settings& settings,
                                                 std::string_view symbol);

// The listing page of entry `entry` (from 1) of a banner; empty when the settings hold no id for
// it.
std::string listing_page(const platform::Settings& settings, std::string_view symbol, int entry);

// Binds the four banner symbols' behaviour to every clip made of them.
void bind_banners(platform::LayoutLibrary& layouts, platform::RandomSource& random,
                  const platform::Settings& settings, state::OutboundLinks& links);

}  // namespace lumisa::promo
