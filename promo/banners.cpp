#include "promo/banners.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "catalogue/screen_controls.h"

namespace lumisa::promo {

namespace {
using platform::Clip;
using platform::EventType;
using platform::PointerEvent;

// The press handler's name follows the control it sits on.
std::string press_handler_name(std::string_view button) {
  return "fl_" + std::string(button);
}
}  // namespace

int random_banner_entry(platform::RandomSource& random, int n) {
  if (n < 1) n = 1;
  const int k = 1 + static_cast<int>(std::floor(random.next() * n));
  return k > n ? n : k;  // next() < 1, but a product can round up to n
}

const std::vector<std::string>* banner_store_ids(const platform::Settings& settings,
                                                 std::string_view symbol) {
  const auto ids = settings.banner_store_ids.find(symbol);
  return ids == settings.banner_store_ids.end() ? nullptr : &ids->second;
}

std::string listing_page(const platform::Settings& settings, std::string_view symbol, int entry) {
  const auto* ids = banner_store_ids(settings, symbol);
  if (!ids || entry < 1 || static_cast<size_t>(entry) > ids->size()) return {};
  return settings.store_page_prefix + (*ids)[static_cast<size_t>(entry - 1)];
}

void bind_banners(platform::LayoutLibrary& layouts, platform::RandomSource& random,
                  const platform::Settings& settings, state::OutboundLinks& links) {
  for (const catalogue::BannerKind& kind : catalogue::kBanners) {
    layouts.bind_symbol(std::string(kind.symbol), [&random, &settings, &links, kind](Clip& banner) {
      // The address the shown entry opens; its set-ups write it and the press handler reads it.
      auto link = std::make_shared<std::string>();
      const std::string symbol(kind.symbol);
      const int entries = std::min(kind.entries, banner.state_count());
      banner.set_setup(1, [&random, &settings, &links, kind, link, symbol, entries](Clip& clip) {
        clip.stop();
        if (platform::Node* button = clip.find(kind.button))
          button->on(EventType::Press, press_handler_name(kind.button),
                     [&links, link](const PointerEvent&) { links.open(*link); });
        *link = listing_page(settings, symbol, 1);
        // go_RANDOM; a draw of 1 is no move, and the link of step 2 holds.
        if (entries > 1) clip.goto_and_stop(random_banner_entry(random, entries));
      });
      for (int entry = 2; entry <= entries; ++entry) {
        banner.set_setup(entry, [&settings, link, symbol, entry](Clip& clip) {
          clip.stop();
          *link = listing_page(settings, symbol, entry);
        });
      }
    });
  }
}

}  // namespace lumisa::promo
